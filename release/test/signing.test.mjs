// Signing the setup program with a throwaway CA made at test time: the real
// release script, the real osslsigncode, a time-stamping server on loopback.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { signingPlan, verifySigned } from "../sign.mjs";
import { assertChecksumsPass, sha256sumCheck } from "./support/checksums.mjs";
import { runRelease, repoRoot } from "./support/run-release.mjs";
import { makeThrowawayPki } from "./support/throwaway-pki.mjs";
import { startTsa } from "./support/tsa-server.mjs";

const unsignedBytes = fs.readFileSync(path.join(repoRoot, "dist/QuillVaneSetup.exe"));
const expected = { description: "QuillVane AI Setup", url: "https://github.com/wrenfold", timestamp: false };
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

function removeSignature(signed, out) {
  execFileSync("osslsigncode", ["remove-signature", "-in", signed, "-out", out], { stdio: "ignore" });
  return fs.readFileSync(out);
}

describe("signing the setup program", () => {
  let dir;
  let pki;
  let tsa;
  let first; // the release folder of the first signed run

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillvane-signing-"));
    pki = makeThrowawayPki(path.join(dir, "pki"));
    tsa = await startTsa(path.join(dir, "tsa"), pki);
  });
  after(async () => {
    await tsa?.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  const release = async (name, signing) => ({
    out: path.join(dir, name),
    ...(await runRelease(path.join(dir, name), signing)),
  });
  const failsWithout = (r, text) => {
    assert.notEqual(r.status, 0, r.output);
    assert.match(r.stderr, text);
    assert.equal(fs.existsSync(r.out), false, "no release folder after a failed release");
  };

  it("signs with a PKCS#12 key, verifies, and gives the unsigned build back without its signature", async () => {
    const r = await release("pkcs12", {
      SIGN_PKCS12: pki.pkcs12,
      SIGN_PASSWORD_FILE: pki.passwordFile,
      SIGN_CA_FILE: pki.ca.cert,
    });
    assert.equal(r.status, 0, r.output);
    assert.match(r.stdout, /^release: QuillVaneSetup\.exe signed; verified against .*ca\.pem$/m);
    assert.doesNotMatch(r.output, /throwaway pass phrase/);
    first = r.out;

    const exe = path.join(r.out, "QuillVaneSetup.exe");
    assert.ok(!fs.readFileSync(exe).equals(unsignedBytes), "the shipped program is the signed one");
    const { problems, report } = verifySigned(exe, pki.ca.cert, expected);
    assert.deepEqual(problems, [], report);
    assert.match(report, /Subject: \/CN=Wrenfold Test Signer/);
    assert.ok(removeSignature(exe, path.join(dir, "removed.exe")).equals(unsignedBytes));
    assert.ok(fs.statSync(path.join(r.out, "QuillVaneSetup.exe.p7s")).size > 0);

    // The folder passes the plain checksum commands as built. The unsigned
    // build's hash has a file of its own, which the signed file passes once
    // its signature is removed, as the README has a reader do.
    assertChecksumsPass(r.out);
    assert.equal(
      fs.readFileSync(path.join(r.out, "QuillVaneSetup.unsigned.exe.sha256"), "utf8"),
      `${sha256(unsignedBytes)}  QuillVaneSetup.unsigned.exe\n`,
    );
    removeSignature(exe, path.join(r.out, "QuillVaneSetup.unsigned.exe"));
    sha256sumCheck(r.out, "QuillVaneSetup.unsigned.exe.sha256", "--strict");
    sha256sumCheck(r.out, "SHA256SUMS", "--strict");
    fs.rmSync(path.join(r.out, "QuillVaneSetup.unsigned.exe"));
  });

  it("attaches that detached signature to a fresh unsigned build: the same signed bytes, verified", async () => {
    const r = await release("detached", {
      SIGN_DETACHED: path.join(first, "QuillVaneSetup.exe.p7s"),
      SIGN_CA_FILE: pki.ca.cert,
    });
    assert.equal(r.status, 0, r.output);
    assert.match(r.stdout, /QuillVaneSetup\.exe attached .*QuillVaneSetup\.exe\.p7s; verified/);
    assert.ok(
      fs
        .readFileSync(path.join(r.out, "QuillVaneSetup.exe"))
        .equals(fs.readFileSync(path.join(first, "QuillVaneSetup.exe"))),
    );
    assertChecksumsPass(r.out);
  });

  it("signs with a PEM certificate and key, and with the key file's own chain when no CA file is named", async () => {
    const pem = await release("pem", {
      SIGN_CERT: pki.signer.cert,
      SIGN_KEY: pki.signer.key,
      SIGN_CA_FILE: pki.ca.cert,
    });
    assert.equal(pem.status, 0, pem.output);
    const chain = await release("chain", { SIGN_PKCS12: pki.pkcs12, SIGN_PASSWORD_FILE: pki.passwordFile });
    assert.equal(chain.status, 0, chain.output);
    assert.match(chain.stdout, /verified against the chain in the key file$/m);
    for (const r of [pem, chain]) {
      assert.deepEqual(verifySigned(path.join(r.out, "QuillVaneSetup.exe"), pki.ca.cert, expected).problems, []);
      assertChecksumsPass(r.out);
    }
  });

  it("refuses a certificate without the code-signing usage", async () => {
    const r = await release("server-only", {
      SIGN_CERT: pki.serverOnly.cert,
      SIGN_KEY: pki.serverOnly.key,
      SIGN_CA_FILE: pki.ca.cert,
    });
    failsWithout(r, /signature verification: failed/);
  });

  it("refuses a signature that the CA file does not vouch for", async () => {
    const r = await release("other-ca", {
      SIGN_PKCS12: pki.pkcs12,
      SIGN_PASSWORD_FILE: pki.passwordFile,
      SIGN_CA_FILE: pki.tsaRoot.cert,
    });
    failsWithout(r, /verify QuillVaneSetup\.exe against .*tsa-root\.pem: signature verification: failed/);
  });

  it("finds one changed byte in the signed program", () => {
    const copy = path.join(dir, "changed.exe");
    const bytes = fs.readFileSync(path.join(first, "QuillVaneSetup.exe"));
    bytes[0x400] ^= 1; // in the code, far from the headers the signature leaves out
    fs.writeFileSync(copy, bytes);
    const { problems, report } = verifySigned(copy, pki.ca.cert, expected);
    assert.ok(problems.includes("signature verification: failed (wanted ok)"), report);
    assert.match(report, /MISMATCH/);
  });

  it("timestamps through the server and verifies the timestamp against the same CA file", async () => {
    const r = await release("timestamped", {
      SIGN_PKCS12: pki.pkcs12,
      SIGN_PASSWORD_FILE: pki.passwordFile,
      SIGN_CA_FILE: pki.caWithTsa,
      SIGN_TIMESTAMP_URL: tsa.url,
    });
    assert.equal(r.status, 0, r.output);
    assert.match(r.stdout, /signed, timestamped; verified/);
    const { problems, report } = verifySigned(path.join(r.out, "QuillVaneSetup.exe"), pki.caWithTsa, {
      ...expected,
      timestamp: true,
    });
    assert.deepEqual(problems, [], report);
    // Debian 12 (osslsigncode 2.5) writes "Issuer :", later releases "Issuer:".
    assert.match(report, /Issuer ?: \/CN=QuillVane Throwaway TSA Root/);
    assertChecksumsPass(r.out);
  });

  it("fails a timestamp the CA file does not vouch for, though osslsigncode reports success", async () => {
    const r = await release("timestamp-unverified", {
      SIGN_PKCS12: pki.pkcs12,
      SIGN_PASSWORD_FILE: pki.passwordFile,
      SIGN_CA_FILE: pki.ca.cert,
      SIGN_TIMESTAMP_URL: tsa.url,
    });
    failsWithout(r, /timestamp verification: failed \(wanted ok\)/);
    assert.match(r.stderr, /^Signature verification: ok$/m);
    assert.match(r.stderr, /^Succeeded$/m);
  });
});

describe("signing settings", () => {
  const cases = [
    { env: {}, plan: { kind: "none" } },
    { env: { SIGN_PKCS12: "", SIGN_CERT: "" }, plan: { kind: "none" } },
    {
      env: { SIGN_PKCS12: "k.p12", SIGN_PASSWORD_FILE: "pw", SIGN_TIMESTAMP_URL: "http://ts" },
      plan: { kind: "key", pkcs12: "k.p12", passwordFile: "pw", caFile: undefined, timestampUrl: "http://ts" },
    },
    {
      env: { SIGN_CERT: "c.pem", SIGN_KEY: "k.pem", SIGN_CA_FILE: "ca.pem" },
      plan: {
        kind: "key",
        cert: "c.pem",
        key: "k.pem",
        passwordFile: undefined,
        caFile: "ca.pem",
        timestampUrl: undefined,
      },
    },
    {
      env: { SIGN_DETACHED: "s.p7s", SIGN_CA_FILE: "ca.pem" },
      plan: { kind: "detached", signature: "s.p7s", caFile: "ca.pem" },
    },
    { env: { SIGN_PKCS12: "k.p12" }, error: /SIGN_PKCS12 needs SIGN_PASSWORD_FILE/ },
    { env: { SIGN_PKCS12: "k.p12", SIGN_PASSWORD_FILE: "pw", SIGN_KEY: "k.pem" }, error: /not both/ },
    { env: { SIGN_CERT: "c.pem" }, error: /SIGN_CERT and SIGN_KEY go together/ },
    { env: { SIGN_DETACHED: "s.p7s" }, error: /SIGN_DETACHED needs SIGN_CA_FILE/ },
    { env: { SIGN_DETACHED: "s.p7s", SIGN_CA_FILE: "ca", SIGN_CERT: "c" }, error: /takes no SIGN_PKCS12/ },
    {
      env: { SIGN_DETACHED: "s.p7s", SIGN_CA_FILE: "ca", SIGN_TIMESTAMP_URL: "u" },
      error: /timestamped where it is made/,
    },
    { env: { SIGN_TIMESTAMP_URL: "u", SIGN_CA_FILE: "ca" }, error: /SIGN_CA_FILE, SIGN_TIMESTAMP_URL set, but no key/ },
  ];
  for (const { env, plan, error } of cases)
    it(`${JSON.stringify(env)} -> ${plan ? plan.kind : error}`, () => {
      if (plan) assert.deepEqual(signingPlan(env), plan);
      else assert.throws(() => signingPlan(env), error);
    });

  it("names a signing file that is not there before running anything", async () => {
    const out = path.join(os.tmpdir(), `quillvane-missing-key-${process.pid}`);
    const r = await runRelease(out, { SIGN_PKCS12: "/nonexistent/key.p12", SIGN_PASSWORD_FILE: "/dev/null" });
    assert.notEqual(r.status, 0);
    assert.match(r.stderr, /SIGN_PKCS12: \/nonexistent\/key\.p12 is not a file/);
    assert.equal(fs.existsSync(out), false);
  });
});
