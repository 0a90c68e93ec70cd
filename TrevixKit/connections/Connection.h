#pragma once
// The connection value lives with the collection model; storage/ and v3/ still include it here.
#include <TrevixKit/model/Connection.h>
