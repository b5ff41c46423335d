// The chats page: the people the signed-in user can write to, with their last message,
// unread count and online dot, and the conversation with the one selected. Nothing
// arrives by itself: the lists load when the page opens, on selecting a person and after
// sending.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import Avatar from '@mui/material/Avatar';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import List from '@mui/material/List';
import ListItemButton from '@mui/material/ListItemButton';
import Paper from '@mui/material/Paper';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import ChatBubbleOutlineOutlinedIcon from '@mui/icons-material/ChatBubbleOutlineOutlined';
import SendIcon from '@mui/icons-material/Send';
import WifiOffIcon from '@mui/icons-material/WifiOff';
import { useAuth } from '../accounts';
import { api } from '../shell/api';
import { avatarLetter, canSend, filterPeople, groupByDay, messageTime, type ChatMessage, type ChatUser } from './chatRules';
import { SearchField } from '../shell/SearchField';

/** The browser's network state, following its "online" and "offline" events. */
function useNetworkOnline(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const on = () => setOnline(true);
    const off = () => setOnline(false);
    window.addEventListener('online', on);
    window.addEventListener('offline', off);
    return () => {
      window.removeEventListener('online', on);
      window.removeEventListener('offline', off);
    };
  }, []);
  return online;
}

function PersonAvatar({ person }: { person: ChatUser }) {
  return (
    <Box sx={{ position: 'relative', flexShrink: 0 }}>
      <Avatar sx={{ width: 36, height: 36, fontSize: '1rem' }}>{avatarLetter(person.name)}</Avatar>
      <Box
        data-testid="online-dot"
        data-online={person.is_online ? 'true' : 'false'}
        sx={{
          position: 'absolute',
          right: 0,
          bottom: 0,
          width: 10,
          height: 10,
          borderRadius: '50%',
          border: 2,
          borderColor: 'background.paper',
          bgcolor: person.is_online ? 'success.main' : 'grey.500',
        }}
      />
    </Box>
  );
}

export function ChatsPage() {
  const { user } = useAuth();
  const ownId = user?.id ?? null;
  const online = useNetworkOnline();
  const [people, setPeople] = useState<ChatUser[]>([]);
  const [loadingPeople, setLoadingPeople] = useState(true);
  const [selected, setSelected] = useState<ChatUser | null>(null);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [search, setSearch] = useState('');
  const [typed, setTyped] = useState('');
  const [sending, setSending] = useState(false);
  const endRef = useRef<HTMLDivElement | null>(null);

  const loadPeople = useCallback(async () => {
    try {
      setPeople(await api.chats.getUsers(ownId));
    } catch {
      setPeople([]);
    } finally {
      setLoadingPeople(false);
    }
  }, [ownId]);

  useEffect(() => {
    void loadPeople();
  }, [loadPeople]);

  // Reading a conversation also marks what that person sent as read.
  const loadConversation = useCallback(
    async (personId: number) => {
      try {
        const reply = await api.chats.getMessages(personId, ownId);
        await api.chats.markRead(personId, ownId);
        setMessages(reply);
      } catch {
        setMessages([]);
      }
    },
    [ownId],
  );

  const select = (person: ChatUser) => {
    if (person === selected) return;
    setSelected(person);
    void loadConversation(person.id);
  };

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [messages]);

  const send = async () => {
    if (!selected || ownId === null || typed.trim() === '' || sending) return;
    setSending(true);
    try {
      await api.chats.sendMessage({ sender_id: ownId, recipient_id: selected.id, message: typed.trim() });
    } catch {
      // The typed text stays for another try.
      return;
    } finally {
      setSending(false);
    }
    setTyped('');
    await loadConversation(selected.id);
    await loadPeople();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      if (canSend(typed, online)) void send();
    }
  };

  const shown = useMemo(() => filterPeople(people, search), [people, search]);
  const groups = useMemo(() => groupByDay(messages, new Date()), [messages]);

  return (
    <Box sx={{ height: 'calc(100vh - 100px)', display: 'flex', flexDirection: 'column' }}>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, mb: 2 }}>
        <Typography variant="h5" component="h1" sx={{ fontWeight: 600 }}>
          Chats
        </Typography>
        {!online && <Chip variant="outlined" color="warning" icon={<WifiOffIcon />} label="Offline" size="small" />}
      </Box>

      <Paper variant="outlined" sx={{ flexGrow: 1, minHeight: 0, display: 'flex', borderRadius: 2, overflow: 'hidden' }}>
        <Box sx={{ width: '30%', minWidth: 260, borderRight: 1, borderColor: 'divider', display: 'flex', flexDirection: 'column' }}>
          <Box sx={{ p: 1.5 }}>
            <SearchField
              label="Search conversations..."
              value={search}
              onChange={setSearch}
              placeholder="Search conversations..."
              debounceMs={0}
            />
          </Box>
          <Divider />
          <List disablePadding sx={{ overflowY: 'auto', flexGrow: 1 }} data-testid="chat-people">
            {loadingPeople && people.length === 0 ? (
              <Box component="li" sx={{ display: 'flex', justifyContent: 'center', p: 2 }}>
                <CircularProgress size={24} aria-label="Loading conversations" />
              </Box>
            ) : shown.length === 0 ? (
              <Typography component="li" color="text.secondary" sx={{ p: 2, textAlign: 'center' }}>
                No conversations found
              </Typography>
            ) : (
              shown.map((person) => (
                <Box component="li" key={person.id}>
                  <ListItemButton
                    selected={selected?.id === person.id}
                    onClick={() => select(person)}
                    data-person={person.username}
                    sx={{ gap: 1.5, py: 1 }}
                  >
                    <PersonAvatar person={person} />
                    <Box sx={{ minWidth: 0, flexGrow: 1 }}>
                      <Box sx={{ display: 'flex', alignItems: 'baseline', gap: 1 }}>
                        <Typography variant="body2" noWrap sx={{ fontWeight: person.unread_count > 0 ? 700 : 500, flexGrow: 1 }}>
                          {person.name}
                        </Typography>
                        {person.last_message_time !== '' && (
                          <Typography variant="caption" color="text.secondary">
                            {messageTime(person.last_message_time)}
                          </Typography>
                        )}
                      </Box>
                      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
                        <Typography
                          variant="caption"
                          color="text.secondary"
                          noWrap
                          component="div"
                          sx={{ maxWidth: 160, flexGrow: 1 }}
                          data-testid="last-message"
                        >
                          {person.last_message || 'No messages yet'}
                        </Typography>
                        {person.unread_count > 0 && (
                          <Chip
                            size="small"
                            color="primary"
                            label={person.unread_count}
                            data-testid="unread-count"
                            sx={{ height: 18, fontSize: '0.7rem' }}
                          />
                        )}
                      </Box>
                    </Box>
                  </ListItemButton>
                  <Divider />
                </Box>
              ))
            )}
          </List>
        </Box>

        <Box sx={{ flexGrow: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
          {!selected ? (
            <Box sx={{ flexGrow: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 1 }}>
              <Box
                sx={{
                  width: 64,
                  height: 64,
                  borderRadius: '50%',
                  border: 1,
                  borderColor: 'divider',
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'center',
                }}
              >
                <ChatBubbleOutlineOutlinedIcon sx={{ fontSize: 32 }} color="action" />
              </Box>
              <Typography variant="h6">Your Messages</Typography>
              <Typography color="text.secondary">Select a conversation to start chatting</Typography>
            </Box>
          ) : (
            <>
              <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, p: 1.5, borderBottom: 1, borderColor: 'divider' }}>
                <PersonAvatar person={selected} />
                <Box>
                  <Typography variant="body1" sx={{ fontWeight: 600 }}>
                    {selected.name}
                  </Typography>
                  <Typography
                    variant="caption"
                    color={selected.is_online ? 'success.main' : 'text.secondary'}
                    data-testid="conversation-presence"
                  >
                    {selected.is_online ? 'Online' : 'Offline'}
                  </Typography>
                </Box>
              </Box>

              <Box
                data-testid="conversation"
                sx={{
                  flexGrow: 1,
                  overflowY: 'auto',
                  p: 2,
                  bgcolor: (theme) => alpha(theme.palette.primary.main, 0.03),
                }}
              >
                {messages.length === 0 ? (
                  <Typography color="text.secondary" sx={{ textAlign: 'center', mt: 4 }}>
                    No messages yet. Start the conversation!
                  </Typography>
                ) : (
                  groups.map((group) => (
                    <Box key={group.day}>
                      <Box sx={{ display: 'flex', justifyContent: 'center', my: 1 }}>
                        <Chip
                          size="small"
                          variant="outlined"
                          label={group.label}
                          data-testid="day-chip"
                          sx={{ fontSize: '0.7rem', height: 22 }}
                        />
                      </Box>
                      {group.messages.map((m) => {
                        const own = m.sender_id === ownId;
                        return (
                          <Box key={m.id} sx={{ display: 'flex', justifyContent: own ? 'flex-end' : 'flex-start', mb: 1 }}>
                            <Box
                              data-testid={own ? 'own-message' : 'their-message'}
                              sx={{
                                maxWidth: '70%',
                                px: 1.5,
                                py: 1,
                                overflowWrap: 'anywhere',
                                whiteSpace: 'pre-wrap',
                                ...(own
                                  ? {
                                      bgcolor: 'primary.main',
                                      color: 'primary.contrastText',
                                      borderRadius: '12px 12px 0 12px',
                                    }
                                  : {
                                      bgcolor: 'background.paper',
                                      border: 1,
                                      borderColor: 'divider',
                                      borderRadius: '12px 12px 12px 0',
                                    }),
                              }}
                            >
                              {!own && (
                                <Typography variant="caption" component="div" color="primary" sx={{ fontWeight: 600 }}>
                                  {m.sender_name}
                                </Typography>
                              )}
                              <Typography variant="body2" data-testid="message-text">
                                {m.message}
                              </Typography>
                              <Typography component="div" sx={{ fontSize: '0.65rem', opacity: 0.7, textAlign: own ? 'right' : 'left' }}>
                                {messageTime(m.timestamp)}
                              </Typography>
                            </Box>
                          </Box>
                        );
                      })}
                    </Box>
                  ))
                )}
                <div ref={endRef} />
              </Box>

              <Box sx={{ display: 'flex', alignItems: 'flex-end', gap: 1, p: 1.5, borderTop: 1, borderColor: 'divider' }}>
                <TextField
                  fullWidth
                  size="small"
                  multiline
                  maxRows={3}
                  placeholder="Type a message..."
                  value={typed}
                  disabled={!online}
                  onChange={(e) => setTyped(e.target.value)}
                  onKeyDown={onKeyDown}
                  slotProps={{ htmlInput: { 'aria-label': 'Type a message...' } }}
                />
                <IconButton
                  aria-label="Send"
                  disabled={!canSend(typed, online) || sending}
                  onClick={() => void send()}
                  sx={{
                    bgcolor: 'primary.main',
                    color: '#fff',
                    '&:hover': { bgcolor: 'primary.dark' },
                    '&.Mui-disabled': { bgcolor: 'action.disabledBackground' },
                  }}
                >
                  <SendIcon />
                </IconButton>
              </Box>
            </>
          )}
        </Box>
      </Paper>
    </Box>
  );
}
