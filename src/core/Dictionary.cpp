/*
 * Defines the dictionary's out-of-line virtual destructor.
 */
#include "Dictionary.h"

TDictionary::~TDictionary() = default;
