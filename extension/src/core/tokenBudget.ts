// The token budget passed to the backend tool. A workspace's settings can
// hold any JSON value, and the tool gets it as a decimal argument, so only a
// positive whole number is passed.

export const tokenBudgetRefusal = "QuillVane: quillvane.tokenBudget must be a positive whole number.";

// The budget in decimal, or undefined when the value is no positive whole number.
export function tokenBudget(value: unknown): string | undefined {
  return typeof value === "number" && Number.isSafeInteger(value) && value > 0 ? String(value) : undefined;
}

// The budget as the Control Center shows it, grouped by commas in thousands
// ("1,200"); undefined when the tool would refuse it.
export function groupedTokenBudget(value: unknown): string | undefined {
  return tokenBudget(value)?.replace(/\B(?=(\d{3})+$)/g, ",");
}
