// Debian's chromium, driven by playwright-core, with an empty profile and no
// traffic of its own beyond the page it is pointed at.
import { chromium } from "playwright-core";

export const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

const quietFlags = [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--disable-domain-reliability",
    "--no-pings",
    "--metrics-recording-only",
    "--disable-features=Translate,OptimizationHints,MediaRouter",
    // Every name but the loopback address fails without a lookup.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
];

export function launchBrowser(profileDir, viewport = { width: 1400, height: 900 }) {
    return chromium.launchPersistentContext(profileDir, {
        executablePath: chromiumPath,
        headless: true,
        args: quietFlags,
        viewport,
        permissions: ["clipboard-read", "clipboard-write"],
    });
}
