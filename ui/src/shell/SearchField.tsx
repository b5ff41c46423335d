// The search box of list screens and of the billing grid: shows every keystroke at
// once and reports the text to the caller only after the typing has paused. A text
// longer than the back end takes (a scanner's burst, say) is not reported: the field
// says why, and the list stays as it was.

import { useEffect, useRef, useState } from 'react';
import InputAdornment from '@mui/material/InputAdornment';
import TextField from '@mui/material/TextField';
import ClearIcon from '@mui/icons-material/Clear';
import SearchIcon from '@mui/icons-material/Search';
import { createDebouncedReport } from './searchDebounce';
import { searchTooLong } from './searchLimit';

export interface SearchFieldProps {
  /** The field's name to a screen reader: a placeholder is gone once something is typed. */
  label: string;
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  /** 0 reports every keystroke at once. */
  debounceMs?: number;
  autoFocus?: boolean;
}

export function SearchField({ label, value, onChange, placeholder = 'Search...', debounceMs = 300, autoFocus = false }: SearchFieldProps) {
  const [text, setText] = useState(value);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;
  const reporter = useRef<ReturnType<typeof createDebouncedReport> | null>(null);
  reporter.current ??= createDebouncedReport((t) => onChangeRef.current(t));

  // The caller can set or clear the search from outside.
  useEffect(() => {
    setText(value);
  }, [value]);

  useEffect(() => () => reporter.current?.cancel(), []);

  const tooLong = searchTooLong(text);

  return (
    <TextField
      size="small"
      variant="outlined"
      value={text}
      placeholder={placeholder}
      autoFocus={autoFocus}
      // Wide enough for the whole placeholder beside the search mark and the clear button:
      // about half an em a character in the page's face.
      sx={{ minWidth: `max(250px, calc(${placeholder.length / 2}em + 76px))` }}
      error={tooLong !== ''}
      helperText={tooLong || undefined}
      onChange={(event) => {
        setText(event.target.value);
        if (searchTooLong(event.target.value)) {
          reporter.current!.cancel();
          return;
        }
        // Lists filtered in the page follow each keystroke; those that call the back end wait.
        if (debounceMs <= 0) onChangeRef.current(event.target.value);
        else reporter.current!.typed(event.target.value, debounceMs);
      }}
      slotProps={{
        input: {
          startAdornment: (
            <InputAdornment position="start">
              <SearchIcon fontSize="small" />
            </InputAdornment>
          ),
          endAdornment: text ? (
            <InputAdornment position="end">
              <ClearIcon
                fontSize="small"
                aria-label="Clear search"
                sx={{ cursor: 'pointer' }}
                onClick={() => {
                  setText('');
                  reporter.current!.cleared();
                }}
              />
            </InputAdornment>
          ) : undefined,
        },
        htmlInput: { 'aria-label': label },
      }}
    />
  );
}
