// A throwaway certificate authority made with openssl at test time: a
// code-signing certificate (as PEM and as a password-protected PKCS#12), a
// certificate of the same CA without the code-signing usage, and a
// time-stamping authority under a root of its own. Nothing of it is kept.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const EXTENSIONS = `
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[code_signing]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[server_only]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
[time_stamping]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature, nonRepudiation
extendedKeyUsage = critical, timeStamping
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
`;

const openssl = (args) => execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });

export function makeThrowawayPki(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const file = (name) => path.join(dir, name);
  fs.writeFileSync(file("extensions.cnf"), EXTENSIONS);
  // A new P-256 key, unencrypted, written to NAME.key.
  const newKey = (name) => [
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:P-256",
    "-nodes",
    "-keyout",
    file(`${name}.key`),
  ];
  const root = (name, subject) => {
    openssl([
      ...["req", "-x509", ...newKey(name), "-out", file(`${name}.pem`), "-days", "2", "-subj", subject],
      ...["-config", file("extensions.cnf"), "-extensions", "ca"],
    ]);
    return { cert: file(`${name}.pem`), key: file(`${name}.key`) };
  };
  const issue = (name, subject, ca, section) => {
    openssl(["req", "-new", ...newKey(name), "-out", file(`${name}.csr`), "-subj", subject]);
    openssl([
      ...["x509", "-req", "-in", file(`${name}.csr`), "-CA", ca.cert, "-CAkey", ca.key, "-CAcreateserial"],
      ...["-out", file(`${name}.pem`), "-days", "2", "-extfile", file("extensions.cnf"), "-extensions", section],
    ]);
    return { cert: file(`${name}.pem`), key: file(`${name}.key`) };
  };
  // openssl req reads the [ca] section's name from -config; it needs a
  // distinguished-name section too, which -subj fills.
  fs.appendFileSync(file("extensions.cnf"), "[req]\ndistinguished_name = dn\n[dn]\n");

  const ca = root("ca", "/CN=QuillVane Throwaway Test CA");
  const signer = issue("signer", "/CN=Wrenfold Test Signer", ca, "code_signing");
  const serverOnly = issue("server-only", "/CN=Wrenfold Test Server", ca, "server_only");
  const tsaRoot = root("tsa-root", "/CN=QuillVane Throwaway TSA Root");
  const tsa = issue("tsa", "/CN=QuillVane Throwaway TSA", tsaRoot, "time_stamping");

  const passwordFile = file("password");
  fs.writeFileSync(passwordFile, "throwaway pass phrase\n");
  const pkcs12 = file("signer.p12");
  openssl([
    ...["pkcs12", "-export", "-inkey", signer.key, "-in", signer.cert, "-certfile", ca.cert],
    ...["-out", pkcs12, "-passout", `file:${passwordFile}`],
  ]);
  // The CA file of a timestamped release holds both roots.
  const caWithTsa = file("ca-and-tsa-root.pem");
  fs.writeFileSync(caWithTsa, fs.readFileSync(ca.cert, "utf8") + fs.readFileSync(tsaRoot.cert, "utf8"));
  return { ca, signer, serverOnly, tsaRoot, tsa, pkcs12, passwordFile, caWithTsa };
}
