#pragma once
// What can go wrong in an update; each error's text is the reply the page receives.

#include "base_result.h"

namespace qiro::self_update {

enum class UpdateErrorKind {
  Settings,      // a build setting is blank or unusable
  Endpoint,      // the endpoint does not parse or is not https
  Fetch,         // the manifest request failed or answered no success
  Manifest,      // the manifest is malformed or has no entry for this platform
  Download,      // the installer request failed or answered no success
  Signature,     // the installer's signature does not hold
  Install,       // the payload is no installer, or it could not be written or started
};

using UpdateError = base::Error<UpdateErrorKind>;
template <typename T>
using UpdateResult = base::Result<T, UpdateErrorKind>;

}  // namespace qiro::self_update
