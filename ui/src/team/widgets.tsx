// Pieces the team screens share: the row of summary cards, the small search box of a
// toolbar, the single-choice toggle that never lets go of its choice, a row's edit and
// delete buttons, and a date field whose label always sits above it.
import type { ElementType } from 'react';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import IconButton from '@mui/material/IconButton';
import InputAdornment from '@mui/material/InputAdornment';
import TextField from '@mui/material/TextField';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import DeleteIcon from '@mui/icons-material/Delete';
import EditIcon from '@mui/icons-material/Edit';
import SearchIcon from '@mui/icons-material/Search';
import { DateInput, type DateInputProps } from '../shell/DateField';

export interface SummaryCardSpec {
  label: string;
  value: string | number;
  color: string;
  icon: ElementType;
}

export const monospace = "'Roboto Mono', monospace";

/** Outlined cards with a coloured left edge and icon, a caption and the figure in monospace. */
export function SummaryCards({ cards, minWidth }: { cards: readonly SummaryCardSpec[]; minWidth: number }) {
  return (
    <Box sx={{ display: 'grid', gridTemplateColumns: `repeat(auto-fill, minmax(${minWidth}px, 1fr))`, gap: 2, mb: 2 }}>
      {cards.map(({ label, value, color, icon: Icon }) => (
        <Card
          key={label}
          variant="outlined"
          data-testid={`summary-${label}`}
          sx={{ borderLeft: `3px solid ${color}`, p: 1.5, display: 'flex', alignItems: 'center', gap: 1.5 }}
        >
          <Icon sx={{ color, fontSize: 32 }} />
          <Box sx={{ minWidth: 0, overflowWrap: 'anywhere' }}>
            <Typography variant="caption" color="text.secondary" component="div">
              {label}
            </Typography>
            <Typography
              variant="h6"
              component="div"
              data-testid="summary-value"
              sx={{ fontFamily: monospace, fontWeight: 700, lineHeight: 1.2 }}
            >
              {value}
            </Typography>
          </Box>
        </Card>
      ))}
    </Box>
  );
}

/** A small search field, 240 px wide, with a magnifier; reports every keystroke. */
export function SearchBox({
  value,
  onChange,
  placeholder,
}: {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
}) {
  return (
    <TextField
      size="small"
      value={value}
      placeholder={placeholder}
      onChange={(event) => onChange(event.target.value)}
      sx={{ width: 240 }}
      slotProps={{
        input: {
          startAdornment: (
            <InputAdornment position="start">
              <SearchIcon fontSize="small" />
            </InputAdornment>
          ),
        },
        htmlInput: { 'aria-label': placeholder },
      }}
    />
  );
}

export interface ChoiceOption<T extends string> {
  value: T;
  label: string;
}

/** Exactly one button stays selected: pressing the selected one again changes nothing. */
export function SingleChoice<T extends string>({
  value,
  options,
  onChange,
  label,
}: {
  value: T;
  options: readonly ChoiceOption<T>[];
  onChange: (value: T) => void;
  label: string;
}) {
  return (
    <ToggleButtonGroup
      size="small"
      exclusive
      value={value}
      aria-label={label}
      onChange={(_, next: T | null) => {
        if (next !== null) onChange(next);
      }}
    >
      {options.map((option) => (
        <ToggleButton key={option.value} value={option.value} sx={{ textTransform: 'none', px: 1.5 }}>
          {option.label}
        </ToggleButton>
      ))}
    </ToggleButtonGroup>
  );
}

/** A table row's pencil and bin buttons. */
export function RowActions({ onEdit, onDelete }: { onEdit: () => void; onDelete: () => void }) {
  return (
    <>
      <Tooltip title="Edit">
        <IconButton size="small" aria-label="Edit" onClick={onEdit}>
          <EditIcon fontSize="small" />
        </IconButton>
      </Tooltip>
      <Tooltip title="Delete">
        <IconButton size="small" color="error" aria-label="Delete" onClick={onDelete}>
          <DeleteIcon fontSize="small" />
        </IconButton>
      </Tooltip>
    </>
  );
}

/** A full-width date field (value "yyyy-MM-dd", shown "dd/mm/yyyy") with its label always above it. */
export function DateField({
  value,
  onChange,
  ...props
}: Omit<DateInputProps, 'value' | 'onChange'> & { value: string; onChange: (event: { target: { value: string } }) => void }) {
  return <DateInput {...props} fullWidth value={value} onChange={(next) => onChange({ target: { value: next } })} />;
}
