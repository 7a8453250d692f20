// Authenticode signing of the setup program with osslsigncode, as the last
// step on the reproducible unsigned build, and the check of what came out.
// The password is only ever handed over as a file name (-readpass, -passin
// file:), never on a command line or in a message.
import fs from "node:fs";
import path from "node:path";
import { run } from "./run.mjs";
import { parseVerifyReport, verificationProblems } from "./verify-report.mjs";

const VARIABLES = [
  "SIGN_PKCS12",
  "SIGN_PASSWORD_FILE",
  "SIGN_CERT",
  "SIGN_KEY",
  "SIGN_CA_FILE",
  "SIGN_TIMESTAMP_URL",
  "SIGN_DETACHED",
];

// What the environment asks for:
// - { kind: "none" } without SIGN_PKCS12, SIGN_CERT, SIGN_KEY and SIGN_DETACHED;
// - { kind: "key", pkcs12, passwordFile } or { kind: "key", cert, key, passwordFile }
//   (the password file is optional for a PEM key), with caFile and timestampUrl;
// - { kind: "detached", signature, caFile }: a signature made elsewhere.
// An empty variable counts as unset. Fails on a combination that cannot be
// meant, naming the variables.
export function signingPlan(env) {
  const v = Object.fromEntries(VARIABLES.map((name) => [name, env[name] || undefined]));
  const fail = (why) => {
    throw new Error(`signing settings: ${why}`);
  };
  const common = { caFile: v.SIGN_CA_FILE, timestampUrl: v.SIGN_TIMESTAMP_URL };
  if (v.SIGN_DETACHED) {
    if (v.SIGN_PKCS12 || v.SIGN_CERT || v.SIGN_KEY)
      fail("SIGN_DETACHED attaches a signature made elsewhere; it takes no SIGN_PKCS12, SIGN_CERT or SIGN_KEY");
    if (!v.SIGN_CA_FILE) fail("SIGN_DETACHED needs SIGN_CA_FILE, the roots to verify the attached signature against");
    if (v.SIGN_TIMESTAMP_URL) fail("SIGN_TIMESTAMP_URL: a detached signature is timestamped where it is made");
    return { kind: "detached", signature: v.SIGN_DETACHED, caFile: v.SIGN_CA_FILE };
  }
  if (v.SIGN_PKCS12) {
    if (v.SIGN_CERT || v.SIGN_KEY) fail("set SIGN_PKCS12 or SIGN_CERT and SIGN_KEY, not both");
    if (!v.SIGN_PASSWORD_FILE) fail("SIGN_PKCS12 needs SIGN_PASSWORD_FILE, the file holding its password");
    return { kind: "key", pkcs12: v.SIGN_PKCS12, passwordFile: v.SIGN_PASSWORD_FILE, ...common };
  }
  if (v.SIGN_CERT || v.SIGN_KEY) {
    if (!v.SIGN_CERT || !v.SIGN_KEY) fail("SIGN_CERT and SIGN_KEY go together");
    return { kind: "key", cert: v.SIGN_CERT, key: v.SIGN_KEY, passwordFile: v.SIGN_PASSWORD_FILE, ...common };
  }
  const stray = VARIABLES.filter((name) => v[name]);
  if (stray.length) fail(`${stray.join(", ")} set, but no key (SIGN_PKCS12, or SIGN_CERT and SIGN_KEY)`);
  return { kind: "none" };
}

function mustExist(plan) {
  for (const [field, variable] of [
    ["pkcs12", "SIGN_PKCS12"],
    ["passwordFile", "SIGN_PASSWORD_FILE"],
    ["cert", "SIGN_CERT"],
    ["key", "SIGN_KEY"],
    ["caFile", "SIGN_CA_FILE"],
    ["signature", "SIGN_DETACHED"],
  ])
    if (plan[field] !== undefined && !fs.statSync(plan[field], { throwIfNoEntry: false })?.isFile())
      throw new Error(`signing settings: ${variable}: ${plan[field]} is not a file`);
}

// The roots to verify against: SIGN_CA_FILE, else the chain in the key file.
function caFileFor(plan, work) {
  if (plan.caFile) return plan.caFile;
  if (plan.cert) return plan.cert;
  const chain = path.join(work, "chain.pem");
  run("openssl", ["pkcs12", "-in", plan.pkcs12, "-nokeys", "-passin", `file:${plan.passwordFile}`, "-out", chain]);
  return chain;
}

// Verifies `exe` and returns what is wrong with its signature (empty: nothing).
export function verifySigned(exe, caFile, expected) {
  const { output } = run("osslsigncode", ["verify", "-in", exe, "-CAfile", caFile, "-TSA-CAfile", caFile], {
    allowFailure: true,
  });
  return { problems: verificationProblems(parseVerifyReport(output), expected), report: output };
}

// Signs `unsigned` into `signed` by `plan` (not "none") and writes the
// detached signature to `detached`; fails unless the result verifies and
// gives the unsigned bytes back when its signature is removed.
// `expected`: { description, url } to sign with and find in the report.
export function signSetup({ plan, unsigned, signed, detached, expected, work }) {
  mustExist(plan);
  const temp = path.join(work, "signed.exe");
  const caFile = caFileFor(plan, work);
  if (plan.kind === "detached") {
    // attach-signature checks the result against the CA file as well and
    // refuses one it cannot verify; the full check follows all the same.
    run("osslsigncode", [
      "attach-signature",
      ...["-sigin", plan.signature, "-CAfile", caFile, "-TSA-CAfile", caFile],
      ...["-in", unsigned, "-out", temp],
    ]);
  } else {
    const key = plan.pkcs12 ? ["-pkcs12", plan.pkcs12] : ["-certs", plan.cert, "-key", plan.key];
    const pass = plan.passwordFile ? ["-readpass", plan.passwordFile] : [];
    const timestamp = plan.timestampUrl ? ["-ts", plan.timestampUrl] : [];
    run("osslsigncode", [
      "sign",
      ...key,
      ...pass,
      "-h",
      "sha256",
      "-n",
      expected.description,
      "-i",
      expected.url,
      ...timestamp,
      "-in",
      unsigned,
      "-out",
      temp,
    ]);
  }
  const { problems, report } = verifySigned(temp, caFile, { ...expected, timestamp: Boolean(plan.timestampUrl) });
  if (problems.length)
    throw new Error(
      `verify ${path.basename(signed)} against ${caFile}: ${problems.join("; ")}\n--- osslsigncode verify:\n${report.trim()}`,
    );
  const removed = path.join(work, "signature-removed.exe");
  run("osslsigncode", ["remove-signature", "-in", temp, "-out", removed]);
  if (!fs.readFileSync(removed).equals(fs.readFileSync(unsigned)))
    throw new Error(`remove the signature of ${path.basename(signed)}: the result differs from the unsigned build`);
  run("osslsigncode", ["extract-signature", "-in", temp, "-out", detached]);
  fs.copyFileSync(temp, signed);
}
