// The Control Center's page: its frame, and the parts that change with the
// machine (the card, the badge, the list of MCP registrations), which the
// page's script puts in place. Every value from the machine goes through
// `escapeHtml`.

export type BackendView =
  | { kind: "missing" }
  | { kind: "checking"; path: string }
  | { kind: "answered"; path: string; version: string }
  | { kind: "failed"; path: string; reason: string };

export interface CardView {
  backend: BackendView;
  // Device and video memory, undefined while unknown.
  hardware: string | undefined;
  // Grouped in thousands, undefined when the setting is no positive whole number.
  budget: string | undefined;
}

export interface McpRowView {
  name: string;
  state: string;
  // The file; the editor's own list has none.
  path?: string;
  tooltip?: string;
}

// What the page's script receives: the parts by element id.
export interface PageParts {
  badge: string;
  card: string;
  mcp: string;
}

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

export function pageParts(card: CardView, rows: readonly McpRowView[] | undefined): PageParts {
  return { badge: badgeText(card.budget), card: cardHtml(card), mcp: mcpHtml(rows) };
}

function badgeText(budget: string | undefined): string {
  return escapeHtml(budget === undefined ? "Token budget invalid" : `< ${budget} Tokens`);
}

function cardHtml({ backend, hardware, budget }: CardView): string {
  const row = (label: string, value: string) =>
    `<div class="meta-row"><span>${label}</span><span class="meta-val">${value}</span></div>`;
  return [
    row("Backend:", backendHtml(backend)),
    row("Hardware:", escapeHtml(hardware ?? "unknown")),
    row("CPG Graph:", "In-Memory AST"),
    row("Token Budget:", budget === undefined ? "not a positive whole number" : `${escapeHtml(budget)} max`),
    row("Daemon:", "0 (Serverless)"),
  ].join("\n");
}

function backendHtml(backend: BackendView): string {
  switch (backend.kind) {
    case "missing":
      return (
        "Not found" +
        '<span class="inline-actions">' +
        '<button class="link-btn" data-message="install">Install</button>' +
        '<button class="link-btn" data-message="locate">Locate…</button>' +
        "</span>"
      );
    case "checking":
      return escapeHtml(`${backend.path} — checking…`);
    case "answered":
      return escapeHtml(`${backend.path} — ${backend.version || "no version given"}`);
    case "failed":
      return escapeHtml(`${backend.path} — did not start: ${backend.reason}`);
  }
}

// Undefined rows: not read yet.
function mcpHtml(rows: readonly McpRowView[] | undefined): string {
  if (rows === undefined) return '<li class="mcp-note">Reading the clients\' files…</li>';
  if (rows.length === 0) return '<li class="mcp-note">No AI client found on this machine.</li>';
  return rows
    .map(({ name, state, path, tooltip }) => {
      const title = path ?? tooltip;
      const where = path === undefined ? "" : `<span class="sr-only"> (${escapeHtml(path)})</span>`;
      return (
        `<li class="mcp-row"${title === undefined ? "" : ` title="${escapeHtml(title)}"`}>` +
        `<span class="mcp-name">${escapeHtml(name)}${where}</span>` +
        `<span class="mcp-state">${escapeHtml(state)}</span></li>`
      );
    })
    .join("\n");
}

// The whole page. Its one script and one style block run by `nonce`, and
// nothing else does: the content security policy admits no other source.
export function pageHtml(nonce: string, parts: PageParts): string {
  return `<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="UTF-8">
  <meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'nonce-${nonce}'; script-src 'nonce-${nonce}';">
  <meta name="viewport" content="width=device-width, initial-scale=1.0">
  <title>QuillVane Control Center</title>
  <style nonce="${nonce}">
    html, body {
      background-color: var(--vscode-sideBar-background);
    }
    body {
      font-family: var(--vscode-font-family);
      color: var(--vscode-foreground);
      padding: 12px;
      font-size: 13px;
    }
    .header {
      display: flex;
      align-items: center;
      gap: 8px;
      margin-bottom: 16px;
      border-bottom: 1px solid var(--vscode-sideBarSectionHeader-border);
      padding-bottom: 8px;
    }
    .title {
      margin: 0;
      font-size: 14px;
      font-weight: 600;
      color: var(--vscode-textLink-foreground);
    }
    .badge {
      background: var(--vscode-badge-background);
      color: var(--vscode-badge-foreground);
      padding: 2px 6px;
      border-radius: 10px;
      font-size: 11px;
    }
    .card {
      background: var(--vscode-editor-background);
      border: 1px solid var(--vscode-widget-border);
      border-radius: 6px;
      padding: 10px;
      margin-bottom: 12px;
    }
    .meta-row {
      display: flex;
      justify-content: space-between;
      gap: 8px;
      margin: 4px 0;
      font-size: 12px;
    }
    .meta-val {
      font-family: monospace;
      color: var(--vscode-textPreformat-foreground);
      text-align: right;
      overflow-wrap: anywhere;
    }
    /* High-contrast themes draw preformatted text dark on its own light
       background, which the card does not have. */
    body.vscode-high-contrast .meta-val,
    body.vscode-high-contrast-light .meta-val {
      color: var(--vscode-foreground);
    }
    .section {
      margin: 12px 0 6px;
      font-size: 12px;
      font-weight: 600;
    }
    .mcp-list {
      list-style: none;
      margin: 0;
      padding: 0;
    }
    .mcp-row {
      display: flex;
      justify-content: space-between;
      gap: 8px;
      margin: 4px 0;
      font-size: 12px;
    }
    .mcp-state {
      text-align: right;
      overflow-wrap: anywhere;
    }
    .mcp-actions {
      display: flex;
      gap: 6px;
      margin-bottom: 12px;
    }
    .sr-only {
      position: absolute;
      width: 1px;
      height: 1px;
      overflow: hidden;
      clip: rect(0 0 0 0);
      white-space: nowrap;
    }
    .btn {
      width: 100%;
      background: var(--vscode-button-background);
      color: var(--vscode-button-foreground);
      border: none;
      border-radius: 4px;
      padding: 8px 12px;
      margin-top: 6px;
      font-weight: 500;
      cursor: pointer;
      display: flex;
      align-items: center;
      justify-content: center;
      gap: 6px;
    }
    .btn:hover {
      background: var(--vscode-button-hoverBackground);
    }
    .btn-secondary {
      background: var(--vscode-button-secondaryBackground);
      color: var(--vscode-button-secondaryForeground);
    }
    .btn-secondary:hover {
      background: var(--vscode-button-secondaryHoverBackground);
    }
    .link-btn {
      margin-left: 6px;
      padding: 0;
      border: none;
      background: none;
      font: inherit;
      color: var(--vscode-textLink-foreground);
      text-decoration: underline;
      cursor: pointer;
    }
    button:focus-visible {
      outline: 1px solid var(--vscode-focusBorder);
      outline-offset: 2px;
    }
  </style>
</head>
<body>
<main>
  <div class="header">
    <h1 class="title">QuillVane Engine</h1>
    <span class="badge" id="badge">${parts.badge}</span>
  </div>
  <div class="card" id="card">
${parts.card}
  </div>
  <h2 class="section" id="mcp-heading">MCP servers</h2>
  <ul class="mcp-list" id="mcp" aria-labelledby="mcp-heading">
${parts.mcp}
  </ul>
  <div class="mcp-actions">
    <button class="btn btn-secondary" data-message="register">Register</button>
    <button class="btn btn-secondary" data-message="remove">Remove</button>
  </div>
  <button class="btn" data-message="slice">⚡ Slice Active File Context</button>
  <button class="btn btn-secondary" data-message="copy">📋 Copy Sliced Context</button>
  <button class="btn btn-secondary" data-message="repair">🛠️ Autonomous Bug Repair</button>
  <button class="btn btn-secondary" data-message="health">📊 GPU &amp; VRAM Status</button>
  <button class="btn btn-secondary" data-message="mcp">🔌 Setup MCP Config</button>
</main>
  <script nonce="${nonce}">
    const vscode = acquireVsCodeApi();
    document.addEventListener("click", (event) => {
      const button = event.target.closest("button[data-message]");
      if (button) vscode.postMessage({ type: button.dataset.message });
    });
    // The extension sends the parts already escaped.
    window.addEventListener("message", (event) => {
      const message = event.data;
      if (!message || message.type !== "parts") return;
      for (const id of ["badge", "card", "mcp"]) {
        if (typeof message[id] === "string") document.getElementById(id).innerHTML = message[id];
      }
    });
  </script>
</body>
</html>`;
}
