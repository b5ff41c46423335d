// The team tools: tasks, staff chat, maintenance contracts and the integrations catalogue.
export { AmcPage } from './AmcPage';
export { AppsPage } from './AppsPage';
export { ChatsPage } from './ChatsPage';
export { TasksPage } from './TasksPage';
