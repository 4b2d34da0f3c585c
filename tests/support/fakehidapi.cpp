#include "fakehidapi.h"
