// The main window's routes. The application shell's pages join this table; until they do,
// every path shows the product's name.
import type { RouteObject } from 'react-router';
import { PRODUCT_NAME } from '../runtime/build-settings';

function ProductName() {
  return <main className="flex h-screen items-center justify-center text-2xl">{PRODUCT_NAME}</main>;
}

export const routeTable: RouteObject[] = [{ path: '*', element: <ProductName /> }];
