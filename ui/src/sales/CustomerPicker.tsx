// The customer of the bill: search the party ledger, pick one, or create one on the spot.
// The matches are a list box: the arrow keys move among them, Enter takes one, Escape
// closes the list. A customer chosen or removed, and the new-customer dialog put away,
// hand the focus back to the till's code field.

import { useRef, useState, type FormEvent } from 'react';
import Alert from '@mui/material/Alert';
import Autocomplete from '@mui/material/Autocomplete';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import IconButton from '@mui/material/IconButton';
import MenuItem from '@mui/material/MenuItem';
import Paper, { type PaperProps } from '@mui/material/Paper';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import CloseIcon from '@mui/icons-material/Close';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { partyMatches } from '../shell/SearchPicker';
import { rejectionText } from '../shell/errors';
import { interstateFor } from './billingRules';
import { useCart } from './CartContext';
import { newPartyData, gstinHelper, type NewPartyForm } from './customerRules';
import { cartCustomerFromParty, type Party } from './partyCustomer';
import { useBackToCode, useBackToCodeOnClose } from './tillFocus';

const TYPE_WORD = 'Customer';

const emptyForm: NewPartyForm = { name: '', mobile: '', email: '', gstin: '', billing_address: '', type: 'customer' };

export function CustomerPicker() {
  const { settings } = useAppSettings();
  const { customer, setCustomer, setIsInterstate } = useCart();
  const [text, setText] = useState('');
  const [results, setResults] = useState<Party[]>([]);
  const [listOpen, setListOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [form, setForm] = useState<NewPartyForm>(emptyForm);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  // Why the last search found nothing: it failed, said under the field until the next one.
  const [searchError, setSearchError] = useState('');
  const latest = useRef('');
  // The text the matches shown were found for: the list opens again only on matches of the text as it stands.
  const foundFor = useRef('');
  const backToCode = useBackToCode();
  useBackToCodeOnClose(dialogOpen);

  const search = (typed: string) => {
    setText(typed);
    latest.current = typed;
    setSearchError('');
    if (typed.length < 2) {
      setResults([]);
      setListOpen(false);
      return;
    }
    partyMatches(typed, 'customer').then(
      (reply) => {
        if (latest.current !== typed) return;
        foundFor.current = typed;
        setResults(reply);
        setListOpen(true);
      },
      (reason: unknown) => {
        if (latest.current !== typed) return;
        foundFor.current = '';
        setResults([]);
        setListOpen(false);
        setSearchError(rejectionText(reason, 'Could not search the customers.'));
      },
    );
  };

  const reopen = () => {
    if (latest.current.length >= 2 && foundFor.current === latest.current) setListOpen(true);
  };

  const choose = (party: Party) => {
    const chosen = cartCustomerFromParty(party);
    setCustomer(chosen);
    setIsInterstate(interstateFor(settings, chosen));
    setText('');
    latest.current = '';
    setResults([]);
    setListOpen(false);
    backToCode();
  };

  const openDialog = () => {
    setForm({ ...emptyForm, name: text });
    setError('');
    setListOpen(false);
    setDialogOpen(true);
  };

  const create = async (event?: FormEvent) => {
    event?.preventDefault();
    if (form.name.trim() === '' || busy) return;
    setBusy(true);
    setError('');
    try {
      const id = await api.parties.create(newPartyData(form));
      const rows = await api.parties.getAll(form.name, 'customer');
      // Only the party just made is chosen, never another row of the search.
      let party = rows.find((row) => row.id === id);
      if (!party) party = (await api.parties.getById(id)) ?? undefined;
      if (party) choose(party);
      setDialogOpen(false);
      setForm(emptyForm);
    } catch (reason) {
      setError(rejectionText(reason, 'Could not create the customer.'));
    } finally {
      setBusy(false);
    }
  };

  const field = (key: keyof NewPartyForm) => ({
    value: form[key],
    onChange: (event: { target: { value: string } }) =>
      setForm((current) => ({ ...current, [key]: key === 'gstin' ? event.target.value.toUpperCase() : event.target.value })),
  });

  return (
    <Box sx={{ position: 'relative' }} data-testid="customer-picker">
      {customer ? (
        <Paper variant="outlined" sx={{ p: 1, display: 'flex', alignItems: 'center', gap: 1 }} data-testid="chosen-customer">
          <Box sx={{ flexGrow: 1, minWidth: 0 }}>
            <Typography variant="body2" sx={{ fontWeight: 700 }} noWrap>
              {customer.name}
            </Typography>
            {customer.phone && (
              <Typography variant="caption" color="text.secondary" component="div">
                {customer.phone}
              </Typography>
            )}
            {customer.gstin && <Chip size="small" label={`GSTIN: ${customer.gstin}`} sx={{ mt: 0.5, typography: 'mono' }} />}
          </Box>
          <IconButton
            size="small"
            aria-label="Remove customer"
            onClick={() => {
              setCustomer(null);
              setIsInterstate(false);
              setText('');
              backToCode();
            }}
          >
            <CloseIcon fontSize="small" />
          </IconButton>
        </Paper>
      ) : (
        <Box sx={{ display: 'flex', gap: 1, alignItems: 'center' }}>
          <Autocomplete
            sx={{ flexGrow: 1 }}
            size="small"
            fullWidth
            options={results}
            // The picker only finds a party: once chosen, the box above stands in its place.
            value={null}
            inputValue={text}
            open={listOpen}
            onOpen={reopen}
            onClose={() => setListOpen(false)}
            // The back end has already chosen the matches.
            filterOptions={(found) => found}
            getOptionLabel={(party) => party.name}
            isOptionEqualToValue={(a, b) => a.id === b.id}
            clearOnBlur={false}
            forcePopupIcon={false}
            onInputChange={(_, typed, reason) => {
              // Choosing a party resets the text itself; the clear button empties it.
              if (reason === 'input' || reason === 'clear') search(typed);
            }}
            onChange={(_, party) => {
              if (party) choose(party);
            }}
            noOptionsText={
              // Pressing the button keeps the focus in the field, so the list stays until the click.
              <Box onMouseDown={(event) => event.preventDefault()}>
                <Typography variant="body2" color="text.secondary">
                  No {TYPE_WORD.toLowerCase()} found
                </Typography>
                <Button size="small" startIcon={<AddIcon />} onClick={openDialog} sx={{ mt: 0.5 }}>
                  Create "{text}"
                </Button>
              </Box>
            }
            renderOption={({ key, ...props }, party) => (
              <Box component="li" key={key} {...props} sx={{ display: 'block !important' }}>
                <Typography variant="body2" sx={{ fontWeight: 600 }}>
                  {party.name}
                </Typography>
                <Typography variant="caption" color="text.secondary" component="div">
                  {party.mobile}
                  {party.gstin && (
                    <Box component="span" sx={{ typography: 'mono', ml: 1 }}>
                      {party.gstin}
                    </Box>
                  )}
                </Typography>
              </Box>
            )}
            slotProps={{
              paper: { elevation: 6, 'data-testid': 'customer-suggestions' } as PaperProps,
              listbox: { sx: { maxHeight: 200 } },
            }}
            renderInput={(params) => (
              <TextField
                {...params}
                placeholder={`${TYPE_WORD} name or phone...`}
                onFocus={reopen}
                error={searchError !== ''}
                helperText={searchError || undefined}
                slotProps={{
                  ...params.slotProps,
                  htmlInput: { ...params.slotProps.htmlInput, autoComplete: 'off', 'aria-label': 'Customer search' },
                }}
              />
            )}
          />
          <IconButton size="small" aria-label={`New ${TYPE_WORD}`} onClick={openDialog}>
            <AddIcon />
          </IconButton>
        </Box>
      )}

      <Dialog open={dialogOpen} onClose={() => !busy && setDialogOpen(false)} maxWidth="xs" fullWidth>
        <form onSubmit={create}>
          <DialogTitle>New {TYPE_WORD}</DialogTitle>
          <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 2, pt: '8px !important' }}>
            {error && <Alert severity="error">{error}</Alert>}
            <TextField label="Name" required autoFocus size="small" {...field('name')} />
            <TextField label="Mobile Number" placeholder="9876543210" size="small" {...field('mobile')} />
            <TextField label="Email" size="small" {...field('email')} />
            <TextField
              label="GSTIN (optional)"
              size="small"
              {...field('gstin')}
              helperText={gstinHelper(form.gstin)}
              sx={{ '& input': { typography: 'mono' } }}
              slotProps={{ htmlInput: { maxLength: 15 } }}
            />
            <TextField label="Address" size="small" multiline rows={2} {...field('billing_address')} />
            <TextField select label="Type" size="small" {...field('type')}>
              <MenuItem value="customer">Customer</MenuItem>
              <MenuItem value="vendor">Vendor</MenuItem>
              <MenuItem value="both">Both</MenuItem>
            </TextField>
          </DialogContent>
          <DialogActions>
            <Button onClick={() => setDialogOpen(false)} disabled={busy}>
              Cancel
            </Button>
            <Button type="submit" variant="contained" disabled={form.name.trim() === '' || busy}>
              Create &amp; Select
            </Button>
          </DialogActions>
        </form>
      </Dialog>
    </Box>
  );
}
