#pragma once

// The readers of the widget kinds, each registered with the object factory under its class
// name and found by the tree reader as "<widget class>Reader". Each has one instance (its
// getInstance, also the factory's create function createInstance) and reads its widget's own
// keys besides the common ones of WidgetReader, in JSON with the defaults its header names, in
// binary files as the texts it finds (a key a binary node leaves out keeps the reader's starting
// value). A widget of another class than the reader's gets the common properties only.
//
// Each reader is a file of its own (<class>Reader.h); its keys are described once, in a table
// that both forms read (internal/WidgetKeys.h). The kinds, with their widget classes, stand in
// one table (internal/WidgetKinds.h): the loader registers them from it, and the tree readers
// find a custom class's nearest known kind in it. This header gathers the thirteen readers.

#include "editor-support/layouts/ButtonReader.h"
#include "editor-support/layouts/CheckBoxReader.h"
#include "editor-support/layouts/ImageViewReader.h"
#include "editor-support/layouts/LayoutReader.h"
#include "editor-support/layouts/ListViewReader.h"
#include "editor-support/layouts/LoadingBarReader.h"
#include "editor-support/layouts/PageViewReader.h"
#include "editor-support/layouts/ScrollViewReader.h"
#include "editor-support/layouts/SliderReader.h"
#include "editor-support/layouts/TextAtlasReader.h"
#include "editor-support/layouts/TextBMFontReader.h"
#include "editor-support/layouts/TextFieldReader.h"
#include "editor-support/layouts/TextReader.h"
