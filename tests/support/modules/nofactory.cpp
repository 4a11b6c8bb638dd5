// A library that looks like a module but exports no GetFactory2.
extern "C" __declspec(dllexport) int not_a_factory()
{
    return 7;
}
