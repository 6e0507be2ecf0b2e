% A group in which every element is its own inverse is commutative.
% Run it with:  tarlo examples/group.p   (add --proof=tstp for a TSTP proof)
fof(associativity, axiom, ! [X, Y, Z] : mult(mult(X, Y), Z) = mult(X, mult(Y, Z))).
fof(left_identity, axiom, ! [X] : mult(e, X) = X).
fof(right_identity, axiom, ! [X] : mult(X, e) = X).
fof(self_inverse, axiom, ! [X] : mult(X, X) = e).
fof(commutativity, conjecture, ! [X, Y] : mult(X, Y) = mult(Y, X)).
