// Entry point: the editor calls activate after start-up and deactivate on shutdown.
export function activate(): void {}

export function deactivate(): void {}
