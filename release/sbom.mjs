// The bill of materials in CycloneDX 1.5 JSON: the two shipped files, and
// what each holds from others. It names no time and no random number, so the
// same build gives the same bytes; its serial number is derived from the
// files' hashes.
import { createHash } from "node:crypto";

const licenses = (ids, note) => [
  ...ids.map((id) => (id.includes(" WITH ") ? { expression: id } : { license: { id } })),
  ...(note ? [{ license: { name: note } }] : []),
];

// A name-based UUID (RFC 9562 version 8) from a SHA-256 of `text`.
function uuidFrom(text) {
  const b = createHash("sha256").update(text).digest().subarray(0, 16);
  b[6] = (b[6] & 0x0f) | 0x80;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = b.toString("hex");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

// exeFile, vsixFile: { name, sha256, description }; exe, vsix: as for the
// notices.
export function cycloneDx({ product, version, publisher, exeFile, vsixFile, exe, vsix }) {
  const file = (f) => ({
    type: "application",
    "bom-ref": f.name,
    name: f.name,
    version,
    description: f.description,
    hashes: [{ alg: "SHA-256", content: f.sha256 }],
  });
  const debian = exe.flatMap(({ component, packages }) =>
    packages.map((p) => ({
      type: "library",
      "bom-ref": `pkg:deb/debian/${p.name}@${p.version}?arch=${p.arch}`,
      name: p.name,
      version: p.version,
      description: `${component.name}, linked statically: ${p.files.join(", ")}`,
      licenses: licenses(component.licenses, component.licenseNote),
      purl: `pkg:deb/debian/${p.name}@${p.version}?arch=${p.arch}`,
    })),
  );
  const npm = vsix.map((p) => ({
    type: "library",
    "bom-ref": `pkg:npm/${p.name}@${p.version}`,
    name: p.name,
    version: p.version,
    description: `bundled into ${p.bundles.join(" and ")}`,
    licenses: licenses([p.license]),
    purl: `pkg:npm/${p.name}@${p.version}`,
  }));
  return {
    bomFormat: "CycloneDX",
    specVersion: "1.5",
    serialNumber: `urn:uuid:${uuidFrom(exeFile.sha256 + vsixFile.sha256)}`,
    version: 1,
    metadata: {
      component: { type: "application", "bom-ref": "product", name: product, version, publisher },
    },
    components: [file(exeFile), file(vsixFile), ...debian, ...npm],
    dependencies: [
      { ref: "product", dependsOn: [exeFile.name, vsixFile.name] },
      { ref: exeFile.name, dependsOn: [vsixFile.name, ...debian.map((c) => c["bom-ref"])] },
      { ref: vsixFile.name, dependsOn: npm.map((c) => c["bom-ref"]) },
      ...[...debian, ...npm].map((c) => ({ ref: c["bom-ref"], dependsOn: [] })),
    ],
  };
}
