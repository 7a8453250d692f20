// Reads the device and video-memory fields of the hardware report.
import { escapeRegExp } from "./sliceMarkers";

export interface HardwareFields {
  device: string;
  vram: string;
}

// The text after the first occurrence of `marker` that is followed, past any
// whitespace (line breaks included), by further text; it runs to the next line
// feed only. A plain `.` would also stop at a carriage return and at U+2028 or
// U+2029, so the class is spelt out as "anything but a line feed".
export function findField(text: string, marker: string): string | undefined {
  const pattern = new RegExp(escapeRegExp(marker) + "\\s*([^\\n]+)", "i");
  return pattern.exec(text)?.[1].trim();
}

export function hardwareFields(text: string): HardwareFields {
  return {
    device: findField(text, "Device:") ?? "Detected GPU",
    vram: findField(text, "VRAM:") ?? "Active",
  };
}

// The device and video memory joined for the Control Center ("NVIDIA GeForce
// RTX 4070, 12.0 GB"); undefined when the report names neither.
export function hardwareSummary(text: string): string | undefined {
  const found = [findField(text, "Device:"), findField(text, "VRAM:")].filter((value) => value);
  return found.length > 0 ? found.join(", ") : undefined;
}
