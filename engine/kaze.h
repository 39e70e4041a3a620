#pragma once

// The whole engine API in one include.

#include "base/AutoreleasePool.h"
#include "base/Console.h"
#include "base/ConvertUTF.h"
#include "base/Data.h"
#include "base/Formatter.h"
#include "base/Map.h"
#include "base/ObjectFactory.h"
#include "base/PlainArray.h"
#include "base/Ref.h"
#include "base/RefArray.h"
#include "base/ScriptSupport.h"
#include "base/StringUtils.h"
#include "base/TweenFunction.h"
#include "base/Vector.h"
