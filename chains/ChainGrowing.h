// The two topology steps that grow chains: across a face to the face beyond ("Loop") and
// sideways around the start vertex ("Ring"). Both answer false at a border or a malformed step.
#pragma once
#include "chains/ChainList.h"

// Leaves the face across the edge two edges around it from the start vertex.
bool StepAcrossFace(const MNMesh& mesh, const ChainElement& from, ChainElement& out);
// Steps to the face beyond the face's other edge at the start vertex.
bool StepAroundVertex(const MNMesh& mesh, const ChainElement& from, ChainElement& out);
