// The data-access layer in one include: types, fields and their kinds,
// datasets, data sources and data links.
#pragma once

#include "platform/data/DBTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FieldKinds.h"
