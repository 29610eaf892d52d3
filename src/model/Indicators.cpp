#include "Indicators.h"
