// The user's home folder: HOME when set and not empty, else USERPROFILE,
// which is what Windows sets, else empty (no home).
export function homeFolder(env: { [name: string]: string | undefined }): string {
  return env.HOME || env.USERPROFILE || "";
}
