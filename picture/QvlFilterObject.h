// The filter object a filter layer owns: the algorithm of one filter type and its parameters.
#pragma once

class c_QvlLayer_Filter;

class cQvl_LayAux_Filter {
public:
    c_QvlLayer_Filter* owner = nullptr; // set when a layer takes the object

    virtual ~cQvl_LayAux_Filter() = default;
    // A new object of the same type with the same parameters, for a cloned layer: each filter
    // layer owns its object exclusively.
    virtual cQvl_LayAux_Filter* Duplicate() const = 0;
};
