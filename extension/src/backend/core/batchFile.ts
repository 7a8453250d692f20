// Batch files are never started. Windows runs one only through cmd.exe,
// which reads its command line again: "&", "|", "<", ">" end a command and
// "%NAME%" is expanded, so an argument taken from a repository (a file named
// "a&tools\run&.py") would run that repository's programs. Older Node starts
// such a file anyway; newer Node refuses it with a bare EINVAL.

// Any case; Windows ignores trailing dots and blanks in a file name, so
// "quillvane.cmd." opens the same file.
export function isBatchFile(program: string): boolean {
  return /\.(bat|cmd)[. ]*$/i.test(program);
}

export function batchFileRefusal(program: string): string {
  return `QuillVane cannot run the batch file ${program}. Point quillvane.binaryPath at quillvane.exe.`;
}
