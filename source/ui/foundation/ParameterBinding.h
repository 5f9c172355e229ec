#pragma once

/** What a panel holds for one widget bound to a parameter: a slider, combo-box or button link,
    or nothing at all when the tree has no such parameter (the widget then works on its own).
    Destroy it before the widget it binds.
*/
class ParameterBinding
{
public:
    ParameterBinding() = default;
    virtual ~ParameterBinding() = default;

    ParameterBinding (const ParameterBinding&) = delete;
    ParameterBinding& operator= (const ParameterBinding&) = delete;
};
