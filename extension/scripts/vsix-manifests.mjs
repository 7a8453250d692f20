// The two packaging files of the VSIX, generated from the extension manifest.
// Both are built line by line so their layout (tabs, line feeds, no trailing
// line break in the gallery manifest) is fixed rather than left to a serialiser.

const CONTENT_TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types";
const VSX_NS = "http://schemas.microsoft.com/developer/vsx-schema/2011";
const VSX_DESIGN_NS = "http://schemas.microsoft.com/developer/vsx-schema-design/2011";

// Media types by file extension; anything else is listed as a plain byte stream.
const MEDIA_TYPES = {
  ".js": "text/javascript",
  ".json": "application/json",
  ".md": "text/markdown",
  ".png": "image/png",
  ".txt": "text/plain",
  ".vsixmanifest": "text/xml",
};

const XML_ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" };

function xmlEscape(text) {
  return String(text).replace(/[&<>"']/g, (c) => XML_ESCAPES[c]);
}

function extensionOf(entryPath) {
  const name = entryPath.slice(entryPath.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot) : "";
}

// entryPaths: the archive's other entries; one Default per distinct extension,
// in ascending character order (plain code-unit comparison, not locale order).
export function contentTypesXml(entryPaths) {
  const extensions = [...new Set(entryPaths.map(extensionOf).filter((ext) => ext !== ""))].sort();
  const defaults = extensions
    .map(
      (ext) =>
        `<Default Extension="${xmlEscape(ext)}" ContentType="${MEDIA_TYPES[ext] ?? "application/octet-stream"}"/>`,
    )
    .join("");
  return `<?xml version="1.0" encoding="utf-8"?>\n<Types xmlns="${CONTENT_TYPES_NS}">${defaults}</Types>\n`;
}

export function vsixManifestXml(pkg) {
  const source = pkg.repository.url + ".git";
  const properties = [
    ["Microsoft.VisualStudio.Code.Engine", pkg.engines.vscode],
    ["Microsoft.VisualStudio.Code.ExtensionDependencies", ""],
    ["Microsoft.VisualStudio.Code.ExtensionPack", ""],
    ["Microsoft.VisualStudio.Code.ExtensionKind", "workspace"],
    ["Microsoft.VisualStudio.Code.LocalizedLanguages", ""],
    ["Microsoft.VisualStudio.Code.EnabledApiProposals", ""],
    ["Microsoft.VisualStudio.Code.ExecutesCode", "true"],
    ["Microsoft.VisualStudio.Services.Links.Source", source],
    ["Microsoft.VisualStudio.Services.Links.Getstarted", source],
    ["Microsoft.VisualStudio.Services.Links.GitHub", source],
    ["Microsoft.VisualStudio.Services.Links.Support", pkg.bugs.url],
    ["Microsoft.VisualStudio.Services.Links.Learn", pkg.homepage],
    ["Microsoft.VisualStudio.Services.GitHubFlavoredMarkdown", "true"],
    ["Microsoft.VisualStudio.Services.Content.Pricing", "Free"],
  ];
  const assets = [
    ["Microsoft.VisualStudio.Code.Manifest", "extension/package.json"],
    ["Microsoft.VisualStudio.Services.Content.Details", "extension/readme.md"],
    ["Microsoft.VisualStudio.Services.Content.License", "extension/LICENSE.txt"],
    ["Microsoft.VisualStudio.Services.Icons.Default", "extension/icon.png"],
  ];
  const e = xmlEscape;
  // [depth, text]; depth 1 is the root element.
  const lines = [
    [0, '<?xml version="1.0" encoding="utf-8"?>'],
    [1, `<PackageManifest Version="2.0.0" xmlns="${VSX_NS}" xmlns:d="${VSX_DESIGN_NS}">`],
    [2, "<Metadata>"],
    [3, `<Identity Language="en-US" Id="${e(pkg.name)}" Version="${e(pkg.version)}" Publisher="${e(pkg.publisher)}"/>`],
    [3, `<DisplayName>${e(pkg.displayName)}</DisplayName>`],
    [3, `<Description xml:space="preserve">${e(pkg.description)}</Description>`],
    [3, `<Tags>${e(pkg.keywords.join(","))}</Tags>`],
    [3, `<Categories>${e(pkg.categories.join(","))}</Categories>`],
    [3, "<GalleryFlags>Public</GalleryFlags>"],
    [3, "<Properties>"],
    ...properties.map(([id, value]) => [4, `<Property Id="${id}" Value="${e(value)}"/>`]),
    [3, "</Properties>"],
    [3, "<License>extension/LICENSE.txt</License>"],
    [3, "<Icon>extension/icon.png</Icon>"],
    [2, "</Metadata>"],
    [2, "<Installation>"],
    [3, '<InstallationTarget Id="Microsoft.VisualStudio.Code"/>'],
    [2, "</Installation>"],
    [2, "<Dependencies/>"],
    [2, "<Assets>"],
    ...assets.map(([type, path]) => [3, `<Asset Type="${type}" Path="${path}" Addressable="true"/>`]),
    [2, "</Assets>"],
    [1, "</PackageManifest>"],
  ];
  return lines.map(([depth, text]) => "\t".repeat(depth) + text).join("\n");
}
