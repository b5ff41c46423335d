// The first-run wizard: business type, details and GST registration, then the first
// administrator. It provisions the installation first and stores its settings only
// when that succeeded; storing `setup_completed` hands the window to the routes.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Divider from '@mui/material/Divider';
import MenuItem from '@mui/material/MenuItem';
import Step from '@mui/material/Step';
import StepLabel from '@mui/material/StepLabel';
import Stepper from '@mui/material/Stepper';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import BuildIcon from '@mui/icons-material/Build';
import CancelIcon from '@mui/icons-material/Cancel';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import ManageAccountsIcon from '@mui/icons-material/ManageAccounts';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import RestaurantIcon from '@mui/icons-material/Restaurant';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import { useAppSettings } from '../accounts';
import { api } from '../shell/api';
import { enterAdvances, screenStart } from '../shell/focus';
import { PasswordField } from '../shell/PasswordField';
import { useFitWindowToCard } from '../shell/useFitWindowToCard';
import { sampleDataNotice } from './sampleDataNotice';
import { useSetupWizard } from './useSetupWizard';
import { ChoiceCard, StepButtons, SwitchLine } from './wizardWidgets';
import { ADMIN_PASSWORD_RULE, BUSINESS_TYPES, TAX_RATES, WIZARD_STEPS, gstinHint, summaryLines, type BusinessMode } from './wizardState';

const businessIcons: Record<BusinessMode, ReactNode> = {
  retail: <ShoppingCartIcon color="primary" sx={{ fontSize: 40 }} />,
  restaurant: <RestaurantIcon color="primary" sx={{ fontSize: 40 }} />,
  service: <BuildIcon color="primary" sx={{ fontSize: 40 }} />,
  retail_amc: <ManageAccountsIcon color="primary" sx={{ fontSize: 40 }} />,
};

export function SetupWizard() {
  const { settings, updateSettings } = useAppSettings();
  const cardRef = useRef<HTMLDivElement | null>(null);
  useFitWindowToCard(cardRef);
  const wizard = useSetupWizard({ calls: api, stored: settings, updateSettings, sampleDataFailed: sampleDataNotice.report });
  const { step, goTo: setStep, form, set, registered, usersExist, warning, busy } = wizard;

  // Each step starts with the focus in its first field (a step of choices, on the card chosen).
  const stepRef = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    const body = stepRef.current;
    if (!body) return;
    (body.querySelector<HTMLElement>('[data-selected="true"] button') ?? screenStart(body))?.focus();
  }, [step]);

  // Choosing "Yes" by keyboard goes on to the GSTIN that the choice shows.
  const gstinRef = useRef<HTMLInputElement | null>(null);
  const [gstinWanted, setGstinWanted] = useState(false);
  useEffect(() => {
    if (!gstinWanted || !registered) return;
    setGstinWanted(false);
    gstinRef.current?.focus();
  }, [gstinWanted, registered]);

  const advanceOnEnter = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || event.shiftKey || event.defaultPrevented || !enterAdvances(event.target)) return;
    event.preventDefault();
    wizard.next();
  };

  return (
    <Box
      sx={{
        height: '100vh',
        width: '100vw',
        display: 'flex',
        background: 'linear-gradient(135deg, #1565C0 0%, #0D47A1 50%, #01579B 100%)',
        overflow: 'auto',
      }}
    >
      {/* Centred by its margins, so a card taller than the window still scrolls from its top. */}
      <Card ref={cardRef} data-testid="setup-wizard" sx={{ width: 640, maxWidth: '95%', m: 'auto', flexShrink: 0 }}>
        <CardContent sx={{ p: 4 }}>
          <Box sx={{ textAlign: 'center', mb: 3 }}>
            <PointOfSaleIcon color="primary" sx={{ fontSize: 48 }} />
            <Typography variant="h5" component="h1" sx={{ fontWeight: 700 }}>
              Welcome to Ostrivel
            </Typography>
            <Typography variant="body2" color="text.secondary">
              Let's set up your business
            </Typography>
          </Box>

          <Stepper activeStep={step} alternativeLabel sx={{ mb: 3 }}>
            {WIZARD_STEPS.map((label) => (
              <Step key={label}>
                <StepLabel>{label}</StepLabel>
              </Step>
            ))}
          </Stepper>

          <Box ref={stepRef} onKeyDown={advanceOnEnter}>
            {step === 0 && (
              <Box>
                <Typography variant="h6" component="h2" sx={{ mb: 2 }}>
                  What type of business are you?
                </Typography>
                <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 2 }}>
                  {BUSINESS_TYPES.map((type) => (
                    <ChoiceCard
                      key={type.value}
                      testId={`business-type-${type.value}`}
                      colour="primary"
                      selected={form.businessMode === type.value}
                      onSelect={() => set('businessMode', type.value)}
                      onEnter={() => setStep(1)}
                    >
                      {businessIcons[type.value]}
                      <Typography sx={{ fontWeight: 700 }}>{type.label}</Typography>
                      <Typography variant="body2" color="text.secondary">
                        {type.description}
                      </Typography>
                    </ChoiceCard>
                  ))}
                </Box>
                <StepButtons>
                  <Button variant="contained" onClick={() => setStep(1)}>
                    Next
                  </Button>
                </StepButtons>
              </Box>
            )}

            {step === 1 && (
              <Box>
                <Typography variant="h6" component="h2" sx={{ mb: 2 }}>
                  Business Details
                </Typography>
                <TextField
                  label="Business Name"
                  placeholder="Enter your business name"
                  fullWidth
                  margin="dense"
                  value={form.businessName}
                  onChange={(e) => set('businessName', e.target.value)}
                />
                <TextField
                  label="Address"
                  fullWidth
                  multiline
                  rows={2}
                  margin="dense"
                  value={form.address}
                  onChange={(e) => set('address', e.target.value)}
                />
                <Box sx={{ display: 'flex', gap: 2 }}>
                  <TextField
                    label="Phone"
                    margin="dense"
                    sx={{ flex: 2 }}
                    value={form.phone}
                    onChange={(e) => set('phone', e.target.value)}
                  />
                  <TextField
                    label="Currency"
                    margin="dense"
                    sx={{ flex: 1 }}
                    value={form.currency}
                    onChange={(e) => set('currency', e.target.value)}
                  />
                </Box>
                <StepButtons back={() => setStep(0)}>
                  <Button variant="contained" onClick={() => setStep(2)}>
                    Next
                  </Button>
                </StepButtons>
              </Box>
            )}

            {step === 2 && (
              <Box>
                <Typography variant="h6" component="h2">
                  GST Registration
                </Typography>
                <Typography color="text.secondary" sx={{ mb: 2 }}>
                  Is your business GST registered?
                </Typography>
                <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 2, mb: 2 }}>
                  <ChoiceCard
                    testId="gst-yes"
                    colour="success"
                    selected={form.gstRegistered === true}
                    onSelect={() => set('gstRegistered', true)}
                    onEnter={() => setGstinWanted(true)}
                  >
                    <CheckCircleIcon color="success" sx={{ fontSize: 32 }} />
                    <Typography sx={{ fontWeight: 700 }}>Yes</Typography>
                    <Typography variant="body2" color="text.secondary">
                      I have a GSTIN
                    </Typography>
                  </ChoiceCard>
                  <ChoiceCard
                    testId="gst-no"
                    colour="warning"
                    selected={form.gstRegistered === false}
                    onSelect={wizard.chooseUnregistered}
                    onEnter={() => setStep(3)}
                  >
                    <CancelIcon color="warning" sx={{ fontSize: 32 }} />
                    <Typography sx={{ fontWeight: 700 }}>No</Typography>
                    <Typography variant="body2" color="text.secondary">
                      Not GST registered
                    </Typography>
                  </ChoiceCard>
                </Box>

                {registered && (
                  <Box>
                    <TextField
                      label="GSTIN (15 digits)"
                      placeholder="e.g. 27AABCU9603R1ZN"
                      fullWidth
                      margin="dense"
                      value={form.gstin}
                      inputRef={gstinRef}
                      error={form.gstinError !== ''}
                      helperText={gstinHint(form)}
                      onChange={(e) => wizard.enterGstin(e.target.value)}
                      sx={{ '& input': { typography: 'mono' } }}
                      slotProps={{
                        htmlInput: { maxLength: 15, style: { textTransform: 'uppercase', letterSpacing: '1px' } },
                      }}
                    />
                    {form.stateName !== '' && (
                      <Alert severity="success" sx={{ my: 1 }}>
                        GSTIN validated. Place of supply:{' '}
                        <strong>
                          {form.stateName} ({form.stateCode})
                        </strong>
                        . Tax on local sales: CGST + SGST. Tax on interstate sales: IGST.
                      </Alert>
                    )}
                    <TextField
                      label="Tax Registration Number"
                      placeholder="Optional"
                      size="small"
                      fullWidth
                      margin="dense"
                      value={form.taxNumber}
                      onChange={(e) => set('taxNumber', e.target.value)}
                    />
                    <TextField
                      select
                      label="Default Tax Rate"
                      size="small"
                      margin="dense"
                      sx={{ minWidth: 180 }}
                      value={form.defaultTaxRate}
                      onChange={(e) => set('defaultTaxRate', e.target.value)}
                    >
                      {TAX_RATES.map((rate) => (
                        <MenuItem key={rate.value} value={rate.value}>
                          {rate.label}
                        </MenuItem>
                      ))}
                    </TextField>
                    <Divider sx={{ my: 2 }} />
                    <SwitchLine
                      label="Price Includes GST"
                      caption="Treat product prices as GST-inclusive (MRP)"
                      checked={form.priceIncludesGst}
                      onChange={(on) => set('priceIncludesGst', on)}
                    />
                    <SwitchLine
                      label="Auto Round-off"
                      caption="Round totals to nearest rupee"
                      checked={form.autoRoundOff}
                      onChange={(on) => set('autoRoundOff', on)}
                    />
                  </Box>
                )}
                {form.gstRegistered === false && (
                  <Alert severity="info">GST will be disabled. You can enable it later from Settings &gt; GST &amp; Tax.</Alert>
                )}

                <StepButtons back={() => setStep(1)}>
                  <Button variant="contained" disabled={form.gstRegistered === null} onClick={() => setStep(3)}>
                    Next
                  </Button>
                </StepButtons>
              </Box>
            )}

            {step === 3 && (
              <Box sx={{ textAlign: 'center' }}>
                <Typography variant="h6" component="h2">
                  You're all set!
                </Typography>
                <Box
                  data-testid="setup-summary"
                  sx={{ bgcolor: 'grey.50', borderRadius: 2, p: 2, my: 3, textAlign: 'left', color: 'grey.900' }}
                >
                  {summaryLines(form).map(([label, value]) => (
                    <Typography key={label} variant="body2">
                      <strong>{label}</strong> {value}
                    </Typography>
                  ))}
                </Box>

                {!usersExist && (
                  <Box sx={{ textAlign: 'left', mb: 2 }}>
                    <Typography variant="subtitle2">Administrator account</Typography>
                    <TextField
                      label="Username"
                      fullWidth
                      margin="dense"
                      autoComplete="username"
                      value={form.adminUsername}
                      onChange={(e) => set('adminUsername', e.target.value)}
                    />
                    <TextField
                      label="Full Name"
                      fullWidth
                      margin="dense"
                      value={form.adminFullName}
                      onChange={(e) => set('adminFullName', e.target.value)}
                    />
                    <PasswordField
                      label="Password"
                      fullWidth
                      margin="dense"
                      autoComplete="new-password"
                      helperText={ADMIN_PASSWORD_RULE}
                      value={form.adminPassword}
                      onChange={(e) => set('adminPassword', e.target.value)}
                    />
                  </Box>
                )}

                <Box sx={{ textAlign: 'left' }}>
                  <SwitchLine
                    label="Load sample products and customers"
                    caption="For trying the app out. Leave this off for a real business."
                    checked={form.loadSampleData}
                    onChange={(on) => set('loadSampleData', on)}
                  />
                </Box>
                {warning !== '' && (
                  <Alert severity="warning" sx={{ mt: 2, textAlign: 'left' }} data-testid="setup-warning">
                    {warning}
                  </Alert>
                )}

                <StepButtons back={() => setStep(2)}>
                  <Button variant="contained" size="large" disabled={busy} onClick={() => void wizard.start()}>
                    Get Started
                  </Button>
                </StepButtons>
              </Box>
            )}
          </Box>
        </CardContent>
      </Card>
    </Box>
  );
}
