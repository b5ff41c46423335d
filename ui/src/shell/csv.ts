// CSV files the page hands out (the sales export, the stock-movement ledger): one
// quoted cell writer with the spreadsheet formula guard, a file from a header and
// rows, and the browser download of a text.

const NUMBER_TEXT = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/** One quoted CSV value; a text a spreadsheet would run as a formula gets a leading "'". */
export function csvCell(value: string): string {
  const guarded = /^[=+\-@\t\r]/.test(value) && !NUMBER_TEXT.test(value) ? "'" + value : value;
  return '"' + guarded.replace(/"/g, '""') + '"';
}

/**
 * The file: the header labels joined by commas without quotes, then one line of quoted
 * cells per row; lines end in a single line feed, none after the last.
 */
export function csvText(header: readonly string[], rows: readonly (readonly string[])[]): string {
  return [header.join(','), ...rows.map((cells) => cells.map(csvCell).join(','))].join('\n');
}

/** Hands `text` to the browser as a file download; the object address is released right after. */
export function downloadText(text: string, fileName: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Released once the engine has taken the file.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
