/*
 * Defines the out-of-line, defaulted destructor declared on MtlBase.
 */
#include "Material.h"

// Destroying a derived material through an MtlBase pointer also runs the derived destructors.
MtlBase::~MtlBase() = default;
