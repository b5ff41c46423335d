// Date fields. The browser's own date input writes the date in the browser's locale
// (often month first); every other date on the page reads day first. So the field is
// text in "dd/mm/yyyy" with the browser's calendar behind a button, and its value stays
// "yyyy-MM-dd" as the commands take it. A text that is no date keeps the last value and
// says so once the field is left.

import { useEffect, useRef, useState } from 'react';
import IconButton from '@mui/material/IconButton';
import InputAdornment from '@mui/material/InputAdornment';
import TextField, { type TextFieldProps } from '@mui/material/TextField';
import CalendarMonthIcon from '@mui/icons-material/CalendarMonth';
import { dateFieldText, readDateFieldText } from './format';

export const DATE_FIELD_HINT = 'Enter the date as dd/mm/yyyy';

const VALUE_FORM = /^\d{4}-\d{2}-\d{2}$/;

export interface DateInputProps extends Omit<TextFieldProps, 'type' | 'value' | 'defaultValue' | 'onChange' | 'slotProps'> {
  /** "yyyy-MM-dd", or "" for no date. */
  value: string;
  onChange: (value: string) => void;
}

export function DateInput({ value, onChange, label, helperText, error, onBlur, sx, fullWidth, ...rest }: DateInputProps) {
  const [text, setText] = useState(() => dateFieldText(value));
  const [left, setLeft] = useState(false);
  const picker = useRef<HTMLInputElement | null>(null);

  // A value set from outside (a reset, a computed date) replaces the text, unless the
  // text already stands for it.
  useEffect(() => {
    setText((current) => {
      const read = readDateFieldText(current);
      if (read === value || (value === '' && current.trim() === '')) return current;
      return dateFieldText(value);
    });
  }, [value]);

  const typed = (next: string) => {
    setText(next);
    if (next.trim() === '') {
      if (value !== '') onChange('');
      return;
    }
    const read = readDateFieldText(next);
    if (read !== null && read !== value) onChange(read);
  };

  const wrong = left && text.trim() !== '' && readDateFieldText(text) === null;
  const openCalendar = () => {
    const input = picker.current;
    if (!input) return;
    try {
      input.showPicker();
    } catch {
      input.focus();
    }
  };

  return (
    <TextField
      {...rest}
      label={label}
      value={text}
      fullWidth={fullWidth}
      sx={fullWidth ? sx : [{ width: 180 }, ...(Array.isArray(sx) ? sx : sx ? [sx] : [])]}
      error={wrong || error}
      helperText={wrong ? DATE_FIELD_HINT : helperText}
      onChange={(event) => typed(event.target.value)}
      onBlur={(event) => {
        setLeft(true);
        const read = readDateFieldText(text);
        if (read !== null) setText(dateFieldText(read));
        onBlur?.(event);
      }}
      slotProps={{
        inputLabel: { shrink: true },
        htmlInput: {
          placeholder: 'dd/mm/yyyy',
          inputMode: 'numeric',
          autoComplete: 'off',
          ...(typeof label === 'string' ? { 'aria-label': label } : {}),
        },
        input: {
          endAdornment: (
            <InputAdornment position="end" sx={{ position: 'relative' }}>
              <IconButton size="small" edge="end" aria-label="Open calendar" tabIndex={-1} onClick={openCalendar}>
                <CalendarMonthIcon fontSize="small" />
              </IconButton>
              {/* The browser's calendar, opened by the button; never focused or read by itself. */}
              <input
                ref={picker}
                type="date"
                tabIndex={-1}
                aria-hidden="true"
                value={VALUE_FORM.test(value) ? value : ''}
                onChange={(event) => {
                  setText(dateFieldText(event.target.value));
                  onChange(event.target.value);
                }}
                style={{
                  position: 'absolute',
                  right: 0,
                  bottom: 0,
                  width: 1,
                  height: 1,
                  opacity: 0,
                  border: 0,
                  padding: 0,
                  pointerEvents: 'none',
                }}
              />
            </InputAdornment>
          ),
        },
      }}
    />
  );
}

/** A small date field with its label kept above, as the range pickers of the lists and reports use it. */
export function DateField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return <DateInput label={label} size="small" value={value} onChange={onChange} />;
}
