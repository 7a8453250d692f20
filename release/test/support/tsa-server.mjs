// An RFC 3161 time-stamping server for tests: `openssl ts -reply` behind an
// HTTP server on the loopback address only. close() stops it.
import { execFile } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

export async function startTsa(dir, pki) {
  fs.mkdirSync(dir, { recursive: true });
  const config = path.join(dir, "tsa.cnf");
  fs.writeFileSync(path.join(dir, "serial"), "01\n");
  fs.writeFileSync(
    config,
    [
      "[tsa]",
      "default_tsa = test_tsa",
      "[test_tsa]",
      `serial = ${path.join(dir, "serial")}`,
      "crypto_device = builtin",
      "signer_digest = sha256",
      "default_policy = 1.2.3.4.1",
      "other_policies = 1.2.3.4.5",
      "digests = sha256, sha384, sha512",
      "accuracy = secs:1",
      "ordering = yes",
      "tsa_name = no",
      "ess_cert_id_chain = no",
      "ess_cert_id_alg = sha256",
      `certs = ${pki.tsaRoot.cert}`,
      "",
    ].join("\n"),
  );
  let n = 0;
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      n += 1;
      const query = path.join(dir, `query-${n}.tsq`);
      const reply = path.join(dir, `reply-${n}.tsr`);
      fs.writeFileSync(query, Buffer.concat(chunks));
      const args = ["ts", "-reply", "-config", config, "-queryfile", query, "-inkey", pki.tsa.key];
      execFile("openssl", [...args, "-signer", pki.tsa.cert, "-out", reply], (err, _out, stderr) => {
        if (err) {
          res.writeHead(500, { "Content-Type": "text/plain" });
          res.end(stderr);
          return;
        }
        res.writeHead(200, { "Content-Type": "application/timestamp-reply" });
        res.end(fs.readFileSync(reply));
      });
    });
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
