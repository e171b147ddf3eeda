import { createBrowserRouter } from 'react-router';
import { routeTable } from '../routes/route-table';

export const appRouter = createBrowserRouter(routeTable);
