// The service window's application starts here.
export {};
