// Endpoint families. Every REST endpoint of the service is one declarative definition; from it
// come its request function, and for a reading endpoint its query key (path first), query
// options and query hook, for a writing endpoint its mutation options and mutation hook keyed by
// the operation name. Feature modules only add definitions.
import {
  useMutation,
  useQuery,
  type QueryKey,
  type UseMutationOptions,
  type UseQueryOptions,
  type UseQueryResult,
} from '@tanstack/react-query';
import type { z } from 'zod';
import { mutatorForPath, type CancellablePromise, type RequestOptions } from './mutator';
import { readAnswer } from './unreadable-answer';

type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export interface EndpointDefinition {
  // The operation's name; a writing endpoint's mutation key is [operation].
  operation: string;
  method: HttpMethod;
  // The literal path under /v1/ with its parameters in braces: '/v1/groups/{groupId}/members'.
  path: `/v1/${string}`;
  query?: z.ZodType;
  body?: z.ZodType;
  // Absent: the answer's body is not read (sign-out, deletions).
  answer?: z.ZodType;
  // 'form' sends the body as multipart form data (uploads).
  bodyEncoding?: 'json' | 'form';
  // Some lists are cached under their path alone, whatever their query.
  keyIncludesQuery?: boolean;
  // A request that has no answer by then fails as a time-out; absent: no limit.
  timeoutMs?: number;
}

type PathParamNames<P extends string> = P extends `${string}{${infer Name}}${infer Rest}`
  ? [Name, ...PathParamNames<Rest>]
  : [];
type PathParamValues<P extends string, Value> = P extends `${string}{${string}}${infer Rest}`
  ? [Value, ...PathParamValues<Rest, Value>]
  : [];
type PathParams<D extends EndpointDefinition> = PathParamValues<D['path'], string>;
type OptionalPathParams<D extends EndpointDefinition> = PathParamValues<D['path'], string | null | undefined>;
type NamedPathParams<D extends EndpointDefinition> = { [K in PathParamNames<D['path']>[number]]: string };

export type EndpointAnswer<D extends EndpointDefinition> = D['answer'] extends z.ZodType
  ? z.output<D['answer']>
  : undefined;
export type EndpointBody<D extends EndpointDefinition> = D['body'] extends z.ZodType ? z.input<D['body']> : never;
export type EndpointQuery<D extends EndpointDefinition> = D['query'] extends z.ZodType ? z.input<D['query']> : never;

type PayloadArgs<D extends EndpointDefinition> = D['body'] extends z.ZodType
  ? [data: EndpointBody<D>]
  : D['query'] extends z.ZodType
    ? [params?: EndpointQuery<D>]
    : [];
type QueryArgs<D extends EndpointDefinition> = D['query'] extends z.ZodType ? [params?: EndpointQuery<D>] : [];

export type RequestArgs<D extends EndpointDefinition> = [
  ...PathParams<D>,
  ...PayloadArgs<D>,
  options?: RequestOptions,
  signal?: AbortSignal,
];

export type MutationVariables<D extends EndpointDefinition> = NamedPathParams<D> &
  (D['body'] extends z.ZodType ? { data: EndpointBody<D> } : unknown) &
  (D['query'] extends z.ZodType ? { params?: EndpointQuery<D> } : unknown);

export type EndpointQueryOptions<D extends EndpointDefinition> = Omit<
  UseQueryOptions<EndpointAnswer<D>, unknown, EndpointAnswer<D>, QueryKey>,
  'queryKey' | 'queryFn'
> & { queryKey?: QueryKey };

export type EndpointMutationOptions<D extends EndpointDefinition> = UseMutationOptions<
  EndpointAnswer<D>,
  unknown,
  MutationVariables<D>
>;

const PARAM_PATTERN = /\{([^}]+)\}/g;

function paramNames(path: string): string[] {
  return Array.from(path.matchAll(PARAM_PATTERN), (match) => match[1] ?? '');
}

// Path parameters are encoded: an identifier never changes which path is asked for.
function fillPath(path: string, values: readonly unknown[]): string {
  let index = 0;
  return path.replace(PARAM_PATTERN, () => encodeURIComponent(String(values[index++])));
}

function formBody(data: unknown): FormData {
  const form = new FormData();
  if (typeof data !== 'object' || data === null) return form;
  for (const [name, value] of Object.entries(data)) {
    if (value === undefined || value === null) continue;
    if (value instanceof Blob) form.append(name, value);
    else form.append(name, String(value));
  }
  return form;
}

export interface Endpoint<D extends EndpointDefinition> {
  readonly definition: D;
  path(...params: PathParams<D>): string;
  request(...args: RequestArgs<D>): CancellablePromise<EndpointAnswer<D>>;
}

export interface ReadingEndpoint<D extends EndpointDefinition> extends Endpoint<D> {
  queryKey(...args: [...PathParams<D>, ...QueryArgs<D>]): QueryKey;
  queryOptions(
    ...args: [...OptionalPathParams<D>, ...QueryArgs<D>, options?: EndpointQueryOptions<D>]
  ): UseQueryOptions<EndpointAnswer<D>, unknown, EndpointAnswer<D>, QueryKey> & { queryKey: QueryKey };
  useQuery(
    ...args: [...OptionalPathParams<D>, ...QueryArgs<D>, options?: EndpointQueryOptions<D>]
  ): UseQueryResult<EndpointAnswer<D>, unknown> & { queryKey: QueryKey };
}

export interface WritingEndpoint<D extends EndpointDefinition> extends Endpoint<D> {
  mutationOptions(options?: EndpointMutationOptions<D>): EndpointMutationOptions<D>;
  useMutation(options?: EndpointMutationOptions<D>): ReturnType<typeof useMutation<EndpointAnswer<D>, unknown, MutationVariables<D>>>;
}

type FamilyOf<D extends EndpointDefinition> = D['method'] extends 'GET' ? ReadingEndpoint<D> : WritingEndpoint<D>;

export function defineEndpoint<const D extends EndpointDefinition>(definition: D): FamilyOf<D> {
  const names = paramNames(definition.path);
  const hasPayload = definition.body !== undefined || definition.query !== undefined;
  const mutator = mutatorForPath(definition.path);

  const request = (...args: unknown[]): CancellablePromise<EndpointAnswer<D>> => {
    const params = args.slice(0, names.length);
    const payload = hasPayload ? args[names.length] : undefined;
    const options = args[names.length + (hasPayload ? 1 : 0)] as RequestOptions | undefined;
    const signal = args[names.length + (hasPayload ? 2 : 1)] as AbortSignal | undefined;
    const isForm = definition.bodyEncoding === 'form';
    const sendsBody = definition.body !== undefined;
    const pending = mutator<unknown>(
      {
        url: fillPath(definition.path, params),
        method: definition.method,
        ...(sendsBody
          ? {
              data: isForm ? formBody(payload) : payload,
              headers: { 'Content-Type': isForm ? 'multipart/form-data' : 'application/json' },
            }
          : {}),
        ...(!sendsBody && payload !== undefined ? { params: payload } : {}),
        ...(signal ? { signal } : {}),
        ...(definition.timeoutMs !== undefined ? { timeout: definition.timeoutMs } : {}),
      },
      options,
    );
    // Answers stay unknown until their schema has read them.
    const parsed = pending.then((body) =>
      definition.answer
        ? (readAnswer(definition.answer, body, definition.path) as EndpointAnswer<D>)
        : (undefined as EndpointAnswer<D>),
    );
    return Object.assign(parsed, { cancel: () => pending.cancel() });
  };

  const path = (...params: unknown[]) => fillPath(definition.path, params);
  const base = { definition, path, request } as unknown as Endpoint<D>;

  if (definition.method !== 'GET') {
    const mutationOptions = (options?: EndpointMutationOptions<D>): EndpointMutationOptions<D> => ({
      mutationKey: [definition.operation],
      mutationFn: (variables: MutationVariables<D>) => {
        const named = variables as Record<string, unknown>;
        const payload = definition.body !== undefined ? named.data : named.params;
        return (request as (...args: unknown[]) => Promise<EndpointAnswer<D>>)(
          ...names.map((name) => named[name]),
          ...(hasPayload ? [payload] : []),
        );
      },
      ...options,
    });
    const family: WritingEndpoint<D> = {
      ...base,
      mutationOptions,
      useMutation: (options) => useMutation(mutationOptions(options)),
    };
    return family as FamilyOf<D>;
  }

  const queryKey = (...args: unknown[]): QueryKey => {
    const query = definition.query !== undefined ? args[names.length] : undefined;
    const key: unknown[] = [fillPath(definition.path, args.slice(0, names.length))];
    if (query !== undefined && definition.keyIncludesQuery !== false) key.push(query);
    return key;
  };

  const queryOptions = (...args: unknown[]) => {
    const params = args.slice(0, names.length);
    const query = definition.query !== undefined ? args[names.length] : undefined;
    const options = args[names.length + (definition.query !== undefined ? 1 : 0)] as
      | EndpointQueryOptions<D>
      | undefined;
    const complete = params.every((value) => value !== undefined && value !== null && value !== '');
    return {
      queryKey: options?.queryKey ?? queryKey(...params, ...(definition.query !== undefined ? [query] : [])),
      queryFn: ({ signal }: { signal: AbortSignal }) =>
        (request as (...a: unknown[]) => Promise<EndpointAnswer<D>>)(
          ...params,
          ...(definition.query !== undefined ? [query] : []),
          undefined,
          signal,
        ),
      enabled: complete,
      ...options,
    };
  };

  const family: ReadingEndpoint<D> = {
    ...base,
    queryKey: queryKey as ReadingEndpoint<D>['queryKey'],
    queryOptions: queryOptions as unknown as ReadingEndpoint<D>['queryOptions'],
    useQuery: ((...args: unknown[]) => {
      const options = queryOptions(...args);
      const result = useQuery(options as UseQueryOptions<EndpointAnswer<D>, unknown, EndpointAnswer<D>, QueryKey>);
      // Assigned, not spread, so the result keeps tracking only the members a component reads.
      return Object.assign(result, { queryKey: options.queryKey });
    }) as unknown as ReadingEndpoint<D>['useQuery'],
  };
  return family as FamilyOf<D>;
}
