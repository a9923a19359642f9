// What the grid's fuzz targets share besides the headless application
// (FuzzQt.h): the grid's whole state as bytes, so a target can tell that a
// rejected input changed nothing.
#pragma once

#include "fuzz/FuzzQt.h"
#include "fuzz/GridLoadCheck.h"
