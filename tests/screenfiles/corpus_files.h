#pragma once
// The real screen files of the corpus and the project's own screens.

#include "support/corpus.h"
