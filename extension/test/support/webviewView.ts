// A webview view as the editor hands it to a provider: what the provider
// posts to the page is kept, the page's messages can be sent, and the view
// can be hidden and shown again.
export interface FakeWebviewView {
  // The object to hand to resolveWebviewView.
  view: unknown;
  webview: { options: unknown; html: string };
  posted: unknown[];
  // Sends `message` from the page; resolves when every listener has.
  post: (message: unknown) => Promise<unknown>;
  showAgain: () => void;
}

export function fakeWebviewView(): FakeWebviewView {
  const listeners: ((message: unknown) => unknown)[] = [];
  const visibility: (() => void)[] = [];
  const posted: unknown[] = [];
  const subscription = { dispose() {} };
  const webview = {
    options: {} as unknown,
    html: "",
    onDidReceiveMessage(listener: (message: unknown) => unknown) {
      listeners.push(listener);
      return subscription;
    },
    postMessage(message: unknown) {
      posted.push(message);
      return Promise.resolve(true);
    },
  };
  const view = {
    webview,
    visible: true,
    onDidChangeVisibility(listener: () => void) {
      visibility.push(listener);
      return subscription;
    },
    onDidDispose() {
      return subscription;
    },
  };
  return {
    view,
    webview,
    posted,
    post: (message) => Promise.all(listeners.map((l) => l(message))),
    showAgain: () => {
      for (const visible of [false, true]) {
        view.visible = visible;
        for (const l of visibility) l();
      }
    },
  };
}
