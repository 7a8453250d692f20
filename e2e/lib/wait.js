// Waits for a condition instead of sleeping: polls `probe` until it returns a
// truthy value, and fails with the last value seen when time runs out.
export async function waitFor(what, probe, { timeoutMs = 20_000, intervalMs = 100 } = {}) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
        try {
            last = await probe();
            if (last) return last;
        } catch (e) {
            last = e;
        }
        if (Date.now() > deadline) {
            const seen = last instanceof Error ? last.message : JSON.stringify(last);
            throw new Error(`wait for ${what}: not within ${timeoutMs} ms (last seen: ${seen})`);
        }
        await new Promise((r) => setTimeout(r, intervalMs));
    }
}
