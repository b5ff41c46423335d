// The dialog that adds or edits a maintenance contract, with the yearly escalation
// controls and a live preview of the amounts year by year.
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import FormControlLabel from '@mui/material/FormControlLabel';
import Grid from '@mui/material/Grid';
import InputAdornment from '@mui/material/InputAdornment';
import MenuItem from '@mui/material/MenuItem';
import Switch from '@mui/material/Switch';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { api } from '../shell/api';
import { prefilledField } from '../shell/prefilled';
import { SearchPicker, partyMatches } from '../shell/SearchPicker';
import { rejectionText } from '../shell/errors';
import {
  amcSaveRequest,
  canSaveAmc,
  choosePartyInForm,
  draftFromContract,
  rateFromText,
  setDate,
  setEscalationEnabled,
  setYears,
  showsPreview,
  yearlyBreakdown,
  type AmcContract,
  type AmcDraft,
  type AmcForm,
  type PartyChoice,
} from './amcRules';
import { BreakdownTable } from './BreakdownTable';
import { localDateText } from './dates';
import { DateInput } from '../shell/DateField';

interface ServiceChoice {
  id: number;
  name: string;
}

export interface AmcDialogProps {
  open: boolean;
  amc: AmcContract | null;
  onClose: () => void;
  onSaved: () => void;
  currencySymbol: string;
}

/**
 * The text shown in a number field that keeps its value within bounds: what was typed
 * while it reads as the kept value, else the kept value itself.
 */
function shownNumber(typed: string, kept: number): string {
  return typed.trim() !== '' && Number(typed) === kept ? typed : String(kept);
}

export function AmcDialog({ open, amc, onClose, onSaved, currencySymbol }: AmcDialogProps) {
  const [services, setServices] = useState<ServiceChoice[]>([]);
  const [draft, setDraft] = useState<AmcDraft>(() => draftFromContract(null));
  const [rateText, setRateText] = useState('10');
  const [yearsText, setYearsText] = useState('1');
  const [saving, setSaving] = useState(false);

  // Loaded once, with the page; the parties are searched as their name is typed.
  useEffect(() => {
    api.services.getAll().then(
      (reply) => setServices(reply),
      () => setServices([]),
    );
  }, []);

  useEffect(() => {
    if (!open) return;
    const next = draftFromContract(amc);
    setDraft(next);
    setRateText(String(next.escalation.rate));
    setYearsText(String(next.escalation.years));
  }, [open, amc]);

  const { form, escalation } = draft;
  const setField = (key: keyof AmcForm, value: string) => setDraft((d) => ({ ...d, form: { ...d.form, [key]: value } }));
  const field = (key: keyof AmcForm) => ({
    value: form[key],
    onChange: (e: { target: { value: string } }) => setField(key, e.target.value),
  });
  const dateField = (key: 'start_date' | 'end_date') => ({
    value: form[key],
    onChange: (value: string) => setDraft((d) => setDate(d, key, value)),
  });

  // The form holds the chosen party's id and name: a stored contract shows its party as it is.
  const chosenParty = useMemo<PartyChoice | null>(
    () => (form.party_id === '' ? null : { id: Number(form.party_id), name: form.party_name }),
    [form.party_id, form.party_name],
  );

  const preview = showsPreview(draft) ? yearlyBreakdown(Number(form.amount), escalation.rate, form.start_date, escalation.years) : [];

  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (saving) return;
    const request = amcSaveRequest(draft, localDateText(new Date()));
    if (request.kind === 'missing') return;
    if (request.kind === 'refused') {
      window.alert(request.message);
      return;
    }
    setSaving(true);
    try {
      if (amc) await api.amc.update(amc.id, request.data);
      else await api.amc.create(request.data);
      onSaved();
      onClose();
    } catch (reason) {
      window.alert('Error: ' + rejectionText(reason, 'Could not save this contract.'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <form onSubmit={(e) => void save(e)} noValidate>
        <DialogTitle>{amc ? 'Edit AMC' : 'Add AMC'}</DialogTitle>
        <DialogContent>
          <Grid container spacing={2} sx={{ pt: 1 }}>
            <Grid size={{ xs: 12, md: 6 }}>
              <SearchPicker<PartyChoice>
                size="medium"
                value={chosenParty}
                onChange={(party) => setDraft((d) => ({ ...d, form: choosePartyInForm(d.form, party) }))}
                search={partyMatches}
                getOptionLabel={(p) => p.name}
                label="Party *"
                autoFocus
              />
            </Grid>
            <Grid size={{ xs: 12, md: 6 }}>
              <TextField label="Product / Service Name" required fullWidth {...field('product_service_name')} />
            </Grid>
            <Grid size={{ xs: 12, md: 4 }}>
              <TextField
                label="Service (optional)"
                select
                fullWidth
                slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
                {...field('service_id')}
              >
                <MenuItem value="">None</MenuItem>
                {services.map((s) => (
                  <MenuItem key={s.id} value={String(s.id)}>
                    {s.name}
                  </MenuItem>
                ))}
              </TextField>
            </Grid>
            <Grid size={{ xs: 12, md: 4 }}>
              <TextField label="Contact Number" fullWidth {...field('contact_number')} />
            </Grid>
            <Grid size={{ xs: 12, md: 4 }}>
              <TextField label="Amount" type="number" required fullWidth {...field('amount')} />
            </Grid>
            <Grid size={12}>
              <FormControlLabel
                control={
                  <Switch
                    checked={escalation.enabled}
                    onChange={(e) => {
                      const next = setEscalationEnabled(draft, e.target.checked);
                      setDraft(next);
                      setYearsText(String(next.escalation.years));
                    }}
                  />
                }
                label="Enable Annual Escalation"
              />
            </Grid>
            {escalation.enabled && (
              <>
                <Grid size={{ xs: 12, md: 4 }}>
                  <TextField
                    label="Escalation Rate"
                    {...(amc ? {} : prefilledField)}
                    type="number"
                    fullWidth
                    value={shownNumber(rateText, escalation.rate)}
                    onChange={(e) => {
                      setRateText(e.target.value);
                      const rate = rateFromText(e.target.value);
                      setDraft((d) => ({ ...d, escalation: { ...d.escalation, rate } }));
                    }}
                    slotProps={{
                      htmlInput: { step: 0.5, min: 0, max: 100 },
                      input: { endAdornment: <InputAdornment position="end">%</InputAdornment> },
                    }}
                  />
                </Grid>
                <Grid size={{ xs: 12, md: 4 }}>
                  <TextField
                    label="Contract Duration"
                    {...(amc ? {} : prefilledField)}
                    type="number"
                    fullWidth
                    value={shownNumber(yearsText, escalation.years)}
                    onChange={(e) => {
                      setYearsText(e.target.value);
                      setDraft((d) => setYears(d, e.target.value));
                    }}
                    slotProps={{
                      htmlInput: { step: 1, min: 1, max: 20 },
                      input: { endAdornment: <InputAdornment position="end">years</InputAdornment> },
                    }}
                  />
                </Grid>
                <Grid size={{ xs: 12, md: 4 }} />
              </>
            )}
            <Grid size={{ xs: 12, md: 4 }}>
              <DateInput label="Start Date" required fullWidth {...dateField('start_date')} />
            </Grid>
            <Grid size={{ xs: 12, md: 4 }}>
              <DateInput label="End Date" required fullWidth {...dateField('end_date')} />
            </Grid>
            <Grid size={{ xs: 12, md: 4 }}>
              <DateInput label="Renewal Date" fullWidth value={form.renewal_date} onChange={(value) => setField('renewal_date', value)} />
            </Grid>
            {preview.length > 0 && (
              <Grid size={12}>
                <Typography variant="subtitle2" sx={{ mb: 1 }}>
                  Yearly Breakdown Preview
                </Typography>
                <Box sx={{ maxHeight: 250, overflowY: 'auto' }} data-testid="amc-preview">
                  <BreakdownTable rows={preview} total={preview[preview.length - 1].cumulative} currencySymbol={currencySymbol} />
                </Box>
              </Grid>
            )}
            <Grid size={12}>
              <TextField label="Notes" fullWidth multiline rows={2} {...field('notes')} />
            </Grid>
          </Grid>
        </DialogContent>
        <DialogActions>
          <Button onClick={onClose}>Cancel</Button>
          <Button type="submit" variant="contained" disabled={!canSaveAmc(form, saving)}>
            {saving ? 'Saving...' : amc ? 'Update' : 'Create'}
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}
