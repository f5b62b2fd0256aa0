#pragma once

// Every record the project model holds.
#include "model/AudioRecords.h"
#include "model/ClipGeometry.h"
#include "model/Enumerations.h"
#include "model/InstrumentRecords.h"
#include "model/LevelConversions.h"
#include "model/MixRecords.h"
#include "model/RecordId.h"
#include "model/RecordNames.h"
#include "model/StandardInsertParameters.h"
