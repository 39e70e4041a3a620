#pragma once

// The whole engine API in one include.

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"
