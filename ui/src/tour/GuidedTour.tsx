// The guided tour as the root component mounts it; the root owns whether it is open and its step.
import { TourOverlay, type TourOverlayProps } from "./TourOverlay";

export type GuidedTourProps = TourOverlayProps;

export function GuidedTour(props: GuidedTourProps) {
  return <TourOverlay {...props} />;
}
