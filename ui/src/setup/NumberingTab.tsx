// The Numbering tab of the settings screen: every numbering series with the number its
// next document gets, each edited and saved on its own. Refusals are the back end's
// own texts, shown unchanged on the card whose Save was pressed.
import { useEffect, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import FormControlLabel from '@mui/material/FormControlLabel';
import MenuItem from '@mui/material/MenuItem';
import Switch from '@mui/material/Switch';
import TextField from '@mui/material/TextField';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import CheckIcon from '@mui/icons-material/Check';
import { rejectionText } from '../shell/errors';
import { api } from '../shell/api';
import {
  RESET_PERIOD_OPTIONS,
  SEPARATOR_OPTIONS,
  SPOKEN_SERIES,
  editSeries,
  numberFromField,
  replaceSeries,
  seriesUpdate,
  tooLongCaption,
  type DocumentSeries,
} from './numbering';

const SAVED_MARK_MS = 2000;

/** A number field that keeps what is typed (an emptied field stays empty) and reports the number. */
function NumberField({
  label,
  value,
  width,
  onChange,
}: {
  label: string;
  value: number;
  width: number;
  onChange: (value: number) => void;
}) {
  const [text, setText] = useState(String(value));
  useEffect(() => {
    setText((current) => (numberFromField(current) === value ? current : String(value)));
  }, [value]);
  return (
    <TextField
      label={label}
      type="number"
      size="small"
      sx={{ width }}
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        onChange(numberFromField(e.target.value));
      }}
    />
  );
}

function SeriesCard({
  series,
  saved,
  error,
  onEdit,
  onSave,
  onCloseError,
}: {
  series: DocumentSeries;
  saved: boolean;
  /** Why the last save of this series was refused; shown beside its Save button. */
  error: string;
  onEdit: <K extends keyof DocumentSeries>(key: K, value: DocumentSeries[K]) => void;
  onSave: () => void;
  onCloseError: () => void;
}) {
  const spoken = SPOKEN_SERIES.includes(series.doc_type);
  return (
    <Card variant="outlined" data-testid={`series-${series.doc_type}`} data-series={series.doc_type} sx={{ mb: 2 }}>
      <CardContent>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 2, flexWrap: 'wrap' }}>
          <Typography sx={{ fontWeight: 700, minWidth: 130 }}>{series.label}</Typography>
          <Chip
            size="small"
            data-testid="series-preview"
            label={series.preview === '' ? '—' : series.preview}
            color={series.too_long ? 'error' : 'default'}
            variant={series.too_long ? 'filled' : 'outlined'}
            sx={{ typography: 'mono' }}
          />
          {series.too_long && (
            <Typography variant="caption" color="error" data-testid="series-too-long">
              {tooLongCaption(series.preview)}
            </Typography>
          )}
          <Box sx={{ flexGrow: 1 }} />
          {saved && <Chip size="small" color="success" icon={<CheckIcon />} label="Saved" />}
          <Button size="small" variant="outlined" onClick={onSave}>
            Save
          </Button>
        </Box>
        {error !== '' && <ErrorNote text={error} onClose={onCloseError} />}
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, flexWrap: 'wrap' }}>
          {!spoken && (
            <>
              <TextField
                label="Prefix"
                size="small"
                sx={{ width: 110 }}
                value={series.prefix}
                onChange={(e) => onEdit('prefix', e.target.value.toUpperCase())}
              />
              <TextField
                select
                label="Separator"
                size="small"
                sx={{ width: 110 }}
                value={series.separator}
                onChange={(e) => onEdit('separator', e.target.value)}
                slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
              >
                {SEPARATOR_OPTIONS.map((option) => (
                  <MenuItem key={option.label} value={option.value}>
                    {option.label}
                  </MenuItem>
                ))}
              </TextField>
              <Tooltip title="Puts the financial year in the number, e.g. INV/26-27/0001">
                <FormControlLabel
                  control={<Switch checked={series.include_fy} onChange={(e) => onEdit('include_fy', e.target.checked)} />}
                  label="Financial year"
                />
              </Tooltip>
              <NumberField label="Digits" width={90} value={series.padding} onChange={(n) => onEdit('padding', n)} />
            </>
          )}
          <TextField
            select
            label="Restarts"
            size="small"
            sx={{ width: 230 }}
            value={series.reset_period}
            onChange={(e) => onEdit('reset_period', e.target.value)}
          >
            {RESET_PERIOD_OPTIONS.map((option) => (
              <MenuItem key={option.value} value={option.value}>
                {option.label}
              </MenuItem>
            ))}
          </TextField>
          <Tooltip title="May be moved forward to skip numbers already issued, never back">
            <Box component="span">
              <NumberField label="Next number" width={130} value={series.next_number} onChange={(n) => onEdit('next_number', n)} />
            </Box>
          </Tooltip>
          {spoken && (
            <Typography variant="caption" color="text.secondary">
              Called out loud, so it stays a plain number.
            </Typography>
          )}
        </Box>
      </CardContent>
    </Card>
  );
}

function ErrorNote({ text, onClose }: { text: string; onClose: () => void }) {
  return (
    <Alert severity="error" sx={{ mb: 2 }} onClose={onClose} data-testid="numbering-error">
      {text}
    </Alert>
  );
}

/** A refusal and the series it belongs to; an empty doc type is the list's own (loading). */
interface TabError {
  docType: string;
  text: string;
}

const NO_ERROR: TabError = { docType: '', text: '' };

export function NumberingTab() {
  const [list, setList] = useState<DocumentSeries[]>([]);
  const [error, setError] = useState<TabError>(NO_ERROR);
  const [savedDocType, setSavedDocType] = useState('');
  const live = useRef(true);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    live.current = true;
    api.numbering.getAll().then(
      (reply) => {
        if (live.current) setList(reply);
      },
      (reason) => {
        if (live.current) setError({ docType: '', text: rejectionText(reason, 'Could not load the numbering.') });
      },
    );
    return () => {
      live.current = false;
      clearTimeout(savedTimer.current);
    };
  }, []);

  const save = async (series: DocumentSeries) => {
    setError(NO_ERROR);
    try {
      const reply = await api.numbering.update(seriesUpdate(series));
      if (!live.current) return;
      setList((current) => replaceSeries(current, reply));
      setSavedDocType(reply.doc_type);
      clearTimeout(savedTimer.current);
      savedTimer.current = setTimeout(() => {
        if (live.current) setSavedDocType('');
      }, SAVED_MARK_MS);
    } catch (reason) {
      if (live.current) setError({ docType: series.doc_type, text: rejectionText(reason, 'Could not save that series.') });
    }
  };

  return (
    <Box data-testid="numbering-tab">
      <Alert severity="info" sx={{ mb: 2 }}>
        A tax invoice number may be at most 16 characters, using letters, digits, / and - only, and must run consecutively through the
        financial year. The preview is what the next document will be called.
      </Alert>
      {error.docType === '' && error.text !== '' && <ErrorNote text={error.text} onClose={() => setError(NO_ERROR)} />}
      {list.map((series) => (
        <SeriesCard
          key={series.doc_type}
          series={series}
          saved={savedDocType === series.doc_type}
          error={error.docType === series.doc_type ? error.text : ''}
          onCloseError={() => setError(NO_ERROR)}
          onEdit={(key, value) => setList((current) => editSeries(current, series.doc_type, key, value))}
          onSave={() => void save(series)}
        />
      ))}
    </Box>
  );
}
