// The tabs of the settings screen other than Numbering. Each field shows the
// screen's edit of its key, else the live setting, and edits that one key.
import type { ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import Divider from '@mui/material/Divider';
import FormControlLabel from '@mui/material/FormControlLabel';
import MenuItem from '@mui/material/MenuItem';
import Switch from '@mui/material/Switch';
import TextField from '@mui/material/TextField';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import BuildIcon from '@mui/icons-material/Build';
import LockIcon from '@mui/icons-material/Lock';
import ManageAccountsIcon from '@mui/icons-material/ManageAccounts';
import RestaurantIcon from '@mui/icons-material/Restaurant';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import { gstinHelper, type SettingsSwitches } from './settingsForm';

export interface TabFields {
  /** The value a field shows (missing: the fallback, default empty). */
  value: (key: string, fallback?: string) => string;
  /** The value a two-way choice shows (missing or empty: the fallback). */
  choice: (key: string, fallback: string) => string;
  edit: (key: string, value: string) => void;
}

const twoColumns = { display: 'grid', gridTemplateColumns: { xs: '1fr', md: '1fr 1fr' }, gap: 2, alignItems: 'start' };

export function SectionCard({ title, action, children }: { title?: string; action?: ReactNode; children: ReactNode }) {
  return (
    <Card variant="outlined">
      <CardContent>
        {title && (
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, mb: 2 }}>
            <Typography variant="subtitle2" color="primary" sx={{ fontWeight: 700 }}>
              {title}
            </Typography>
            {action}
          </Box>
        )}
        {children}
      </CardContent>
    </Card>
  );
}

function SwitchRow({
  label,
  caption,
  checked,
  onChange,
}: {
  label: string;
  caption?: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <Box sx={{ py: 1 }}>
      <FormControlLabel
        control={<Switch checked={checked} onChange={(e) => onChange(e.target.checked)} />}
        label={<Typography sx={{ fontWeight: 500 }}>{label}</Typography>}
      />
      {caption && (
        <Typography variant="caption" color="text.secondary" component="div">
          {caption}
        </Typography>
      )}
    </Box>
  );
}

function Pair({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: string;
  options: readonly [string, string][];
  onChange: (value: string) => void;
}) {
  return (
    <ToggleButtonGroup
      exclusive
      size="small"
      aria-label={label}
      value={value}
      onChange={(_, next: string | null) => {
        if (next !== null) onChange(next);
      }}
      sx={{ mb: 2, display: 'flex' }}
    >
      {options.map(([optionValue, optionLabel]) => (
        <ToggleButton key={optionValue} value={optionValue} sx={{ flex: 1, textTransform: 'none' }}>
          {optionLabel}
        </ToggleButton>
      ))}
    </ToggleButtonGroup>
  );
}

/** A text field bound to one key. */
function Field({ fields, name, label, ...rest }: { fields: TabFields; name: string; label: string } & FieldExtras) {
  return (
    <TextField
      label={label}
      fullWidth
      margin="dense"
      value={fields.value(name, rest.fallback)}
      onChange={(e) => fields.edit(name, e.target.value)}
      multiline={rest.rows !== undefined}
      rows={rest.rows}
      placeholder={rest.placeholder}
      helperText={rest.helperText}
      type={rest.type}
      sx={rest.sx}
    />
  );
}

interface FieldExtras {
  fallback?: string;
  rows?: number;
  placeholder?: string;
  helperText?: string;
  type?: string;
  sx?: Record<string, unknown>;
}

export function AccountTab({ fields }: { fields: TabFields }) {
  return (
    <Box sx={twoColumns}>
      <SectionCard title="Business Info">
        <Field fields={fields} name="business_name" label="Business Name" />
        <Field fields={fields} name="business_address" label="Address" rows={2} />
        <Box sx={{ display: 'flex', gap: 2 }}>
          <Field fields={fields} name="business_phone" label="Phone" />
          <Field fields={fields} name="business_email" label="Email" />
        </Box>
      </SectionCard>
      <SectionCard title="Invoice Settings">
        <Field
          fields={fields}
          name="invoice_terms"
          label="Terms & Conditions (printed on invoice)"
          rows={3}
          placeholder={'Goods once sold will not be taken back.\nSubject to local jurisdiction.'}
        />
        <Field fields={fields} name="invoice_footer_note" label="Invoice Footer Note" placeholder="Thank you for your business!" />
      </SectionCard>
    </Box>
  );
}

export function GstTab({
  fields,
  gstEnabled,
  onGstEnabled,
  gstinMessage,
  onGstin,
}: {
  fields: TabFields;
  gstEnabled: boolean;
  onGstEnabled: (on: boolean) => void;
  gstinMessage: string;
  onGstin: (typed: string) => void;
}) {
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
      <SectionCard>
        <SwitchRow
          label="Enable GST"
          caption="Turn on GST tax calculations for billing and invoicing"
          checked={gstEnabled}
          onChange={onGstEnabled}
        />
      </SectionCard>
      {!gstEnabled ? (
        <Alert severity="info" variant="outlined" sx={{ bgcolor: 'action.hover' }}>
          GST is not enabled for this business. Enable GST to configure tax settings.
        </Alert>
      ) : (
        <Box sx={twoColumns}>
          <SectionCard title="GST Configuration">
            <TextField
              label="GSTIN"
              fullWidth
              margin="dense"
              value={fields.value('business_gstin')}
              onChange={(e) => onGstin(e.target.value)}
              helperText={gstinHelper(gstinMessage, fields.value('business_state_code'))}
              sx={{ '& input': { typography: 'mono' } }}
              slotProps={{ htmlInput: { maxLength: 15, style: { textTransform: 'uppercase', letterSpacing: 1 } } }}
            />
            <Field fields={fields} name="business_tax_number" label="Tax Reg Number" />
          </SectionCard>
          <SectionCard title="Tax Settings">
            <Pair
              label="Prices"
              value={fields.choice('price_includes_gst', 'false')}
              options={[
                ['false', 'Excl. GST'],
                ['true', 'Incl. GST (MRP)'],
              ]}
              onChange={(v) => fields.edit('price_includes_gst', v)}
            />
            <Pair
              label="Rounding"
              value={fields.choice('auto_round_off', 'true')}
              options={[
                ['true', 'Round Off (nearest rupee)'],
                ['false', 'No Rounding'],
              ]}
              onChange={(v) => fields.edit('auto_round_off', v)}
            />
            <Box sx={{ display: 'flex', gap: 2 }}>
              <Field fields={fields} name="currency_symbol" label="Currency" sx={{ width: 90, flex: 'none' }} />
              <Field fields={fields} name="default_tax_rate" label="Default Tax %" type="number" />
            </Box>
          </SectionCard>
        </Box>
      )}
    </Box>
  );
}

export function PrintingTab({ fields }: { fields: TabFields }) {
  const restaurant = fields.value('business_mode') === 'restaurant';
  const kitchenTickets = fields.value('kot_enabled') === 'true';
  const flagSwitch = (key: string) => ({
    checked: fields.value(key) === 'true',
    onChange: (on: boolean) => fields.edit(key, on ? 'true' : 'false'),
  });
  return (
    <Box sx={{ display: 'grid', gridTemplateColumns: { xs: '1fr', md: '2fr 1fr' }, gap: 2, alignItems: 'start' }}>
      <Box sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
        {restaurant && (
          <SectionCard title="Restaurant">
            <SwitchRow
              label="Bar"
              caption="Counts drinks apart from food on the floor plan, and adds a Bar item switch to products."
              {...flagSwitch('bar_enabled')}
            />
            <SwitchRow
              label="Kitchen tickets (KOT)"
              caption="Send each round to the kitchen as a numbered ticket. Sent lines can no longer be edited."
              {...flagSwitch('kot_enabled')}
            />
          </SectionCard>
        )}
        <SectionCard title="Payments & Printers">
          <Box sx={{ display: 'flex', gap: 2 }}>
            <Field fields={fields} name="service_charge_rate" label="Service charge %" type="number" fallback="0" helperText="0 for none" />
            <Field
              fields={fields}
              name="service_charge_gst_rate"
              label="GST on service %"
              type="number"
              fallback="5"
              helperText="Part of the supply"
            />
          </Box>
          <SwitchRow label="Charge service on non-GST items too" {...flagSwitch('service_charge_on_liquor')} />
          <Field
            fields={fields}
            name="upi_id"
            label="UPI ID"
            placeholder="sharmastores@oksbi"
            helperText="Printed on receipts as a QR. The customer sees your business name while paying."
          />
          <Field fields={fields} name="thermal_printer_name" label="Thermal Printer" placeholder="POS-80" />
          <Field fields={fields} name="bill_printer_name" label="Bill Printer" placeholder="HP LaserJet" />
          {restaurant && kitchenTickets && <Field fields={fields} name="kot_printer_name" label="KOT Printer" />}
        </SectionCard>
      </Box>
      <SectionCard title="Paper Sizes">
        <TextField
          select
          label="Receipt Paper Size"
          fullWidth
          margin="dense"
          value={fields.value('receipt_paper_size')}
          onChange={(e) => fields.edit('receipt_paper_size', e.target.value)}
        >
          <MenuItem value="80mm">80mm</MenuItem>
          <MenuItem value="58mm">58mm</MenuItem>
        </TextField>
        <TextField
          select
          label="Bill Paper Size"
          fullWidth
          margin="dense"
          value={fields.value('bill_paper_size')}
          onChange={(e) => fields.edit('bill_paper_size', e.target.value)}
        >
          <MenuItem value="A4">A4</MenuItem>
          <MenuItem value="A5">A5</MenuItem>
        </TextField>
      </SectionCard>
    </Box>
  );
}

export function NotificationsTab({
  switches,
  onSwitch,
}: {
  switches: SettingsSwitches;
  onSwitch: (key: keyof SettingsSwitches, on: boolean) => void;
}) {
  return (
    <SectionCard title="Notification Preferences">
      <SwitchRow
        label="Low Stock Alerts"
        caption="Get notified when products fall below their low stock threshold"
        checked={switches.low_stock_alerts}
        onChange={(on) => onSwitch('low_stock_alerts', on)}
      />
      <Divider />
      <SwitchRow
        label="Daily Summary"
        caption="Receive a daily summary of sales and orders"
        checked={switches.daily_summary_email}
        onChange={(on) => onSwitch('daily_summary_email', on)}
      />
      <Divider />
      <SwitchRow
        label="AMC Expiry Reminders"
        caption="Get reminded when AMC contracts are about to expire"
        checked={switches.amc_expiry_reminders}
        onChange={(on) => onSwitch('amc_expiry_reminders', on)}
      />
    </SectionCard>
  );
}

const modeTiles: readonly { value: string; label: string; icon: ReactNode }[] = [
  { value: 'retail', label: 'Retail', icon: <ShoppingCartIcon /> },
  { value: 'restaurant', label: 'Restaurant', icon: <RestaurantIcon /> },
  { value: 'service', label: 'Service', icon: <BuildIcon /> },
  { value: 'retail_amc', label: 'Retail+AMC', icon: <ManageAccountsIcon /> },
];

export function AppearanceTab({ fields }: { fields: TabFields }) {
  const mode = fields.value('business_mode');
  return (
    <Box sx={{ display: 'grid', gridTemplateColumns: { xs: '1fr', md: '1fr 1fr 1fr' }, gap: 2, alignItems: 'start' }}>
      <SectionCard title="Theme">
        <Pair
          label="Theme"
          value={fields.choice('theme_mode', 'light')}
          options={[
            ['light', 'Light'],
            ['dark', 'Dark'],
          ]}
          onChange={(v) => fields.edit('theme_mode', v)}
        />
      </SectionCard>
      <SectionCard
        title="Business Mode"
        action={<Chip size="small" variant="outlined" color="warning" icon={<LockIcon />} label="Locked" />}
      >
        <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 1 }}>
          {modeTiles.map((tile) => {
            const current = tile.value === mode;
            return (
              <Box
                key={tile.value}
                data-testid={`mode-tile-${tile.value}`}
                aria-current={current ? 'true' : undefined}
                sx={{
                  border: 1,
                  borderColor: current ? 'primary.main' : 'divider',
                  bgcolor: (theme) => (current ? alpha(theme.palette.primary.main, 0.08) : 'transparent'),
                  borderRadius: 2,
                  p: 1.5,
                  textAlign: 'center',
                  opacity: 0.7,
                  pointerEvents: 'none',
                }}
              >
                {tile.icon}
                <Typography variant="body2" sx={{ fontWeight: current ? 700 : 400 }}>
                  {tile.label}
                </Typography>
              </Box>
            );
          })}
        </Box>
      </SectionCard>
      <SectionCard title="About">
        <Typography variant="caption" component="div">
          Ostrivel Desktop v1.0.0
        </Typography>
        <Typography variant="caption" color="text.secondary" component="div">
          Built with C++, SQLite and React
        </Typography>
      </SectionCard>
    </Box>
  );
}
