// Who makes Velic Zizi and where users ask for help: shown in Help and About.

/** Where users send support requests. */
export const supportContact = "support@morvane.app";

/** The maker line of the About section. */
export const makerLine = "Made by Morvane for coaches who review their own film.";

/** The brand tagline under the About section's logo. */
export const brandTagline = "Film review for coaches, on your own computer.";
