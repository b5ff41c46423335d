// A picker over a list too long to send to the page: what is typed is handed to the
// back end once the typing pauses, and the first matches it answers are offered. Nothing
// is asked for before a letter is typed.

import { useEffect, useRef, useState } from 'react';
import Autocomplete from '@mui/material/Autocomplete';
import TextField from '@mui/material/TextField';
import type { SxProps, Theme } from '@mui/material/styles';
import { api } from './api';
import type { Party, Product, ProductFilters } from './records';
import { rejectionText } from './errors';
import { createDebouncedReport } from './searchDebounce';

/** How many matches a picker asks for and offers. */
export const PICKER_LIMIT = 50;

const QUIET_MS = 250;

/** The first products matching a text, in the catalogue's order, narrowed by `filters`. */
export function productMatches(text: string, filters: ProductFilters = {}): Promise<Product[]> {
  return api.products.getAll({ ...filters, search: text, limit: PICKER_LIMIT });
}

/** The first active parties matching a text, by name; of a type (and those that are both) when one is given. */
export function partyMatches(text: string, partyType: string | null = null): Promise<Party[]> {
  return api.parties.getAll(text, partyType, PICKER_LIMIT);
}

export interface SearchPickerProps<T> {
  value: T | null;
  onChange: (option: T | null) => void;
  /** The first matches of a text (at most PICKER_LIMIT are offered). */
  search: (text: string) => Promise<T[]>;
  getOptionLabel: (option: T) => string;
  /** Matches that are not to be offered (already chosen, say). */
  hidden?: (option: T) => boolean;
  label?: string;
  placeholder?: string;
  ariaLabel?: string;
  autoHighlight?: boolean;
  autoFocus?: boolean;
  size?: 'small' | 'medium';
  sx?: SxProps<Theme>;
}

export function SearchPicker<T extends { id: number }>({
  value,
  onChange,
  search,
  getOptionLabel,
  hidden,
  label,
  placeholder,
  ariaLabel,
  autoHighlight,
  autoFocus,
  size = 'small',
  sx,
}: SearchPickerProps<T>) {
  const [options, setOptions] = useState<T[]>([]);
  const [text, setText] = useState('');
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState('');
  const searchRef = useRef(search);
  searchRef.current = search;
  const ticket = useRef(0);
  const reporter = useRef<ReturnType<typeof createDebouncedReport> | null>(null);
  reporter.current ??= createDebouncedReport((typed) => {
    const asked = ++ticket.current;
    if (typed.trim() === '') {
      setOptions([]);
      setLoading(false);
      return;
    }
    searchRef.current(typed).then(
      (found) => {
        if (asked !== ticket.current) return;
        setOptions(found.slice(0, PICKER_LIMIT));
        setFailure('');
        setLoading(false);
      },
      (reason: unknown) => {
        if (asked !== ticket.current) return;
        setOptions([]);
        setFailure(rejectionText(reason, 'Could not search.'));
        setLoading(false);
      },
    );
  });

  // An answer arriving after the picker is gone is dropped.
  useEffect(
    () => () => {
      reporter.current?.cancel();
      ticket.current += 1;
    },
    [],
  );

  const offered = hidden ? options.filter((o) => !hidden(o)) : options;
  const noOptionsText = failure || (text.trim() === '' ? 'Type to search' : 'No matches');

  return (
    <Autocomplete
      sx={sx}
      size={size}
      autoHighlight={autoHighlight}
      options={offered}
      value={value}
      inputValue={text}
      loading={loading}
      noOptionsText={noOptionsText}
      // The back end has already chosen the matches.
      filterOptions={(found) => found}
      getOptionLabel={getOptionLabel}
      isOptionEqualToValue={(a, b) => a.id === b.id}
      onChange={(_, option) => onChange(option)}
      onInputChange={(_, typed, reason) => {
        setText(typed);
        // Choosing an option writes its label into the field: that is no search.
        if (reason !== 'input') return;
        setFailure('');
        setLoading(typed.trim() !== '');
        reporter.current!.typed(typed, QUIET_MS);
      }}
      renderInput={(params) => (
        <TextField
          {...params}
          label={label}
          placeholder={placeholder}
          autoFocus={autoFocus}
          slotProps={{
            ...params.slotProps,
            // A placeholder beside a label says what the empty field means: it stays in view.
            ...(label && placeholder ? { inputLabel: { ...params.slotProps.inputLabel, shrink: true } } : {}),
            htmlInput: { ...params.slotProps.htmlInput, ...(ariaLabel ? { 'aria-label': ariaLabel } : {}) },
          }}
        />
      )}
    />
  );
}
