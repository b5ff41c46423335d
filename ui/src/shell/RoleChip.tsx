// The small filled chip with a role in capitals, in the role's colour, its text kept
// readable on that colour.
import Chip from '@mui/material/Chip';
import { useTheme, type SxProps, type Theme } from '@mui/material/styles';
import { roleChipColours, roleColor } from './roles';

export function RoleChip({ role, sx, ...rest }: { role: string; sx?: SxProps<Theme>; 'data-testid'?: string }) {
  const theme = useTheme();
  const { text } = roleChipColours(theme, role);
  return (
    <Chip
      {...rest}
      size="small"
      color={roleColor(role)}
      label={role.toUpperCase()}
      sx={[{ color: text }, ...(Array.isArray(sx) ? sx : [sx])]}
    />
  );
}
