// Keeps a failure while drawing the workspace inside the workspace: the library beside it stays
// usable, and opening another game draws the workspace anew.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { FeedbackNotice } from "../primitives/FeedbackNotice";

export const workspaceFailureText = "Something went wrong while showing this view. Choose a game in the library to continue.";

interface WorkspaceErrorBoundaryProps {
  /** The open game's folder: when it changes, the workspace is drawn again. */
  resetKey: string;
  children: ReactNode;
}

interface WorkspaceErrorBoundaryState {
  hasFailed: boolean;
  /** The game the state belongs to. */
  resetKey: string;
}

export class WorkspaceErrorBoundary extends Component<WorkspaceErrorBoundaryProps, WorkspaceErrorBoundaryState> {
  state: WorkspaceErrorBoundaryState = { hasFailed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<WorkspaceErrorBoundaryState> {
    return { hasFailed: true };
  }

  static getDerivedStateFromProps(
    props: WorkspaceErrorBoundaryProps,
    state: WorkspaceErrorBoundaryState,
  ): Partial<WorkspaceErrorBoundaryState> | null {
    return props.resetKey === state.resetKey ? null : { hasFailed: false, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("The workspace failed to draw.", error, info.componentStack);
  }

  render(): ReactNode {
    if (!this.state.hasFailed) return this.props.children;
    return (
      <FeedbackNotice className="error" tone="error" role="alert">
        {workspaceFailureText}
      </FeedbackNotice>
    );
  }
}
