# Message bodies and answer parsers of lxzepl.
lxzepl_test(bodies test_bodies.cpp unit 60)
lxzepl_test(parsers test_parsers.cpp unit 60)
