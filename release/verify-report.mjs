// Reads what `osslsigncode verify` reports. Its exit status is not enough:
// Debian's build exits 0 and prints "Succeeded" when the signature verifies
// but its timestamp does not, so each verdict line is read instead.

// The report's facts: every "Signature verification:" and "Timestamp Server
// Signature verification:" verdict, the digest algorithm and the signed
// program name and address (the authenticated attributes).
export function parseVerifyReport(text) {
  const all = (re) => [...text.matchAll(re)].map((m) => m[1].trim());
  return {
    signatures: all(/^Signature verification: (.*)$/gm),
    timestamps: all(/^Timestamp Server Signature verification: (.*)$/gm),
    digests: all(/^Message digest algorithm\s*: (.*)$/gm),
    descriptions: all(/^\s*Text description: (.*)$/gm),
    urls: all(/^\s*URL description: (.*)$/gm),
  };
}

// What keeps the report from being a verified release signature; empty when
// there is nothing. `expected` holds { description, url, timestamp } where
// timestamp says whether the signature must carry one.
export function verificationProblems(report, expected) {
  const problems = [];
  const one = (values, what, want) => {
    if (values.length !== 1 || values[0] !== want)
      problems.push(`${what}: ${values.length ? values.join(", ") : "not reported"} (wanted ${want})`);
  };
  one(report.signatures, "signature verification", "ok");
  // A timestamp the signature carries must verify, asked for or not.
  if (expected.timestamp || report.timestamps.length) one(report.timestamps, "timestamp verification", "ok");
  if (!report.digests.length || report.digests.some((d) => d !== "SHA256"))
    problems.push(`digest algorithm: ${report.digests.join(", ") || "not reported"} (wanted SHA256)`);
  one(report.descriptions, "program name", expected.description);
  one(report.urls, "publisher address", expected.url);
  return problems;
}
