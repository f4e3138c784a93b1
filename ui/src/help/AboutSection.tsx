// Settings > About: the product, its installed version (the one compiled into the page) and its maker.
import { appVersion } from "../breakdown/sportProfiles";
import { BrandLogo } from "../primitives/BrandLogo";
import { brandTagline, makerLine } from "./productInfo";
import "./help.css";

export function AboutSection() {
  return (
    <section className="workspace-settings-section about-section" aria-label="About Velic Zizi">
      <p className="eyebrow">Beta release</p>
      <h3 className="about-logo">
        <BrandLogo width={180} />
      </h3>
      <p className="about-tagline">{brandTagline}</p>
      <p>
        {"Installed version: "}
        <strong>{appVersion}</strong>
      </p>
      <p>{makerLine}</p>
      <p>Velic Zizi is not affiliated with, endorsed by, or sponsored by Hudl.</p>
      <h4 className="about-subheading">About FFmpeg</h4>
      <p className="workspace-settings-muted">
        FFmpeg is separate open-source software. It is not distributed by Velic Zizi; you install it yourself when you want
        rendered video export.
      </p>
    </section>
  );
}
